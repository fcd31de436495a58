// The car body's arcade dynamics: mass properties set once, extra gravity and speed-proportional
// downforce every physics step, and a damped collision response (spin killed on impact, fixed
// impulses back, away and down, a braking force while scraping).
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "platform/runtime/transform.h"

namespace Kestrel::Engine {
class Rigidbody;
}

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;

class CarBody : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> centerOfMass;  // marker whose position becomes the centre of mass
    float gravityMultiplier = 1.5f;    // total gravity in world gravities: a planted, quick car
    float maxAngularVelocity = 0.7f;   // rad/s: the body never spins fast
    Engine::Vec3 inertiaTensorMultiplier{1.0f, 3.25f, 1.0f};  // yaw made heavier for steadiness
    float inertiaTensorRotationAngle = 5.0f;  // degrees about local x
    float downforceCoefficient = 10.0f;  // N per m/s of speed
    float hitForwardFriction = 2500.0f;  // N of braking while scraping
    float hitForwardImpluse = 2000.0f;   // backward impulse per 1000 m/s of impact speed
    float hitNormalImpluse = 2000.0f;    // impulse away from the obstacle, per 1000 m/s
    float hitDownImpluse = 1000.0f;      // downward impulse, per 1000 m/s
    Engine::Ref<Engine::Rigidbody> rigidbody;  // found on this object at start

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnContactStay(const Engine::Collision& collision) override;
    void OnContactBegin(const Engine::Collision& collision) override;
};

}  // namespace Corvid::Vehicle
