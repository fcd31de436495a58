// One wheel of the car: holds what the drivetrain, brakes and steering write, hands it to the wheel
// collider on the same object every physics step, keeps the last ground contact, poses the visible
// wheel and reports rolling over a road expansion joint.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/math.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "platform/runtime/transform.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;

class Wheel : public Engine::Component {
public:
    Wheel();

    float wheelDampingRate = 0.01f;     // base spin damping, N*m per rad/s: almost free-rolling
    float maxBrakeTorque = 5000.0f;     // N*m at full brake
    float maxHandbrakeTorque = 400.0f;  // N*m at full hand brake
    float speedThreshold = 1.0f;        // m/s separating the two sub-step counts
    int32_t stepsBelow = 20;            // wheel sub-steps per physics step below the threshold
    int32_t stepsAbove = 50;            // and above it: more at speed, where slip changes fast
    Engine::Ref<Engine::Transform> model;  // visible wheel, optional

    // Inputs, plain stores: the writers keep them in range.
    float torque() const { return torque_; }
    void set_torque(float v) { torque_ = v; }
    float brake() const { return brake_; }
    void set_brake(float v) { brake_ = v; }
    float handBrake() const { return handBrake_; }
    void set_handBrake(float v) { handBrake_ = v; }
    float damping() const { return damping_; }
    void set_damping(float v) { damping_ = v; }
    float angle() const { return angle_; }
    void set_angle(float v) { angle_ = v; }

    float rpm() const;
    bool onGround() const;
    // From the contact of the last physics step; absent (none) without one.
    Engine::Collider* groundingCollider() const { return hasHit ? wheelHit.collider : nullptr; }
    std::optional<Engine::Vec3> contactPoint() const;
    std::optional<Engine::Vec3> normal() const;
    std::optional<Engine::Vec3> forwardDir() const;
    std::optional<float> forwardSlip() const;
    std::optional<Engine::Vec3> sidewayDir() const;
    std::optional<float> sidewaySlip() const;

    Engine::WheelCollider* wheelCollider() const { return wheelColider; }

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    float torque_ = 0, brake_ = 0, handBrake_ = 0, damping_ = 0, angle_ = 0;
    Engine::WheelCollider* wheelColider = nullptr;
    Engine::WheelHit wheelHit;
    bool hasHit = false;
};

}  // namespace Corvid::Vehicle
