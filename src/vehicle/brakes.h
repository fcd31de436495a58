// The car's brake pedal and hand brake, copied into a list of wheels every physics step. Which
// wheels really hold a hand brake is their own maxHandbrakeTorque.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;
class Wheel;

class Brakes : public Engine::Component {
public:
    std::vector<Engine::Ref<Wheel>> wheels;

    float brake() const { return _brake; }
    void set_brake(float v);  // clamped into [0, 1]
    float handbrake() const { return _handbrake; }
    void set_handbrake(float v);  // clamped into [0, 1]

protected:
    void OnPhysicsStep() override;

private:
    float _brake = 0;
    float _handbrake = 0;
};

}  // namespace Corvid::Vehicle
