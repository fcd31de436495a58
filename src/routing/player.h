// The player car's progress: distance from checkpoint to checkpoint along the road (weaving adds
// nothing), lifetime mileage, the barrier behind the car, and putting the car back at the last
// checkpoint when it is lost.
#pragma once

#include <cstdint>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/component.h"
#include "routing/checkpoint.h"

namespace Corvid::Vehicle { class CarController; }

namespace Kestrel {

class TrafficPooling;

class Player : public Engine::Component {
public:
    Engine::Ref<Corvid::Vehicle::CarController> carController;
    Engine::Ref<TrafficPooling> trafficPooling;
    float forceRespawnDistanceToLastCheckpoint = 80.0f;  // m, straight line

    bool measuringDistance() const { return measuringDistance_; }
    void set_measuringDistance(bool measuring) { measuringDistance_ = measuring; }
    // Metres driven in this drive, updated every frame.
    float totalDistance() const { return totalDistance_; }
    void set_totalDistance(float metres) { totalDistance_ = metres; }

    float _totalDistance = 0;  // sum of the checkpoint-to-checkpoint distances so far
    Engine::Ref<Engine::Collider> prevPrevCol;
    Engine::Ref<Engine::Collider> prevCol;
    Engine::Ref<Corvid::Routing::Checkpoint> prevCheckpoint;
    Engine::Ref<Engine::Rigidbody> body;

    void Relocate();
    // Relocations carried out in this drive (for the built-in driver's report).
    int32_t relocationCount() const { return relocationCount_; }

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerBegin(Engine::Collider& other) override;

private:
    bool measuringDistance_ = false;
    float totalDistance_ = 0;
    int32_t relocationCount_ = 0;
};

}  // namespace Kestrel
