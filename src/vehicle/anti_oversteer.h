// On a steered wheel: lowers its lateral grip in proportion to the car's yaw rate while the wheel
// is steered toward the side to which the car slides, so that a slide is not wound up further.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class Rigidbody;
class WheelCollider;
}  // namespace Kestrel::Engine

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;

class AntiOversteer : public Engine::Component {
public:
    float compensationFactor = 0.1f;  // grip lost per rad/s of yaw: half at 5 rad/s, none at 10
    float angle = 0;         // rad, signed slide angle of the last step (negative: sliding right)
    float angularVelo = 0;   // rad/s, yaw rate of the last step
    float oldStiffness = 0;  // the wheel's own sideways stiffness, taken at start
    Engine::Ref<Engine::WheelCollider> wheelCollider;  // on this object, found at start
    Engine::Ref<Engine::Rigidbody> rigidbody;          // on this object or above, found at start

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
};

}  // namespace Corvid::Vehicle
