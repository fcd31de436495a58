// The thump of the wheels rolling over a road expansion joint. Until the mixer exists it only
// decides when a thump is due (thumps() counts them); the clip is played by the audio service.
#pragma once

#include <cstdint>

#include "platform/physics/rigidbody.h"
#include "platform/runtime/component.h"

namespace Kestrel {

class RoadBumpSound : public Engine::Component {
public:
    RoadBumpSound();

    float speedThreshold = 0;  // m/s of forward speed that must be exceeded (scene data)
    float minInterval = 0;     // s between two thumps (scene data)
    Engine::Ref<Engine::Rigidbody> rigidbody;  // same object
    float timer = 0;

    void OnRoadJointBump();
    int32_t thumps() const { return thumps_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    int32_t thumps_ = 0;
};

}  // namespace Kestrel
