/*
 * Carries the stored inputs to the wheel collider once per physics step and caches the ground
 * contact that the slip and direction getters read until the next step. The visible model is posed
 * separately each frame. Without a collider the steps do nothing and the getters report no
 * contact.
 */
#include "vehicle/wheel.h"

#include "platform/physics/collider.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Corvid::Vehicle {

Wheel::Wheel() = default;

void Wheel::OnStart() {
    wheelColider = GetComponent<Engine::WheelCollider>();
    // Applied once, so later changes to these three fields have no effect.
    if (wheelColider) wheelColider->ConfigureVehicleSubsteps(speedThreshold, stepsBelow, stepsAbove);
}

void Wheel::OnPhysicsStep() {
    if (!wheelColider) return;
    wheelColider->brakeTorque = maxBrakeTorque * brake_ + maxHandbrakeTorque * handBrake_;
    wheelColider->steerAngle = angle_;
    wheelColider->motorTorque = torque_;
    wheelColider->wheelDampingRate = damping_ + wheelDampingRate;
    hasHit = wheelColider->GetGroundHit(wheelHit);
    // Clears the old contact, so no collider pointer from an earlier step stays behind.
    if (!hasHit) wheelHit = {};
    if (hasHit && wheelHit.collider) {
        int joint = runtime().layers().NameToLayer("Joint");
        // A negative index means that no layer has this name, and the bump is skipped.
        if (joint >= 0 && wheelHit.collider->gameObject().layer == joint)
            gameObject().SendMessageUpwards("OnRoadJointBump", {}, Engine::SendMessageOptions::RequireReceiver);
    }
}

void Wheel::OnFrame() {
    if (!model || !wheelColider) return;
    Engine::Vec3 position;
    Engine::Quat rotation;
    wheelColider->GetWorldPose(position, rotation);
    model->SetPositionAndRotation(position, rotation);
}

float Wheel::rpm() const { return wheelColider ? wheelColider->rpm() : 0.0f; }
// Asks the collider directly, so it can differ from the cached hasHit between steps.
bool Wheel::onGround() const { return wheelColider && wheelColider->isGrounded(); }

std::optional<Engine::Vec3> Wheel::contactPoint() const { return hasHit ? std::optional(wheelHit.point) : std::nullopt; }
std::optional<Engine::Vec3> Wheel::normal() const { return hasHit ? std::optional(wheelHit.normal) : std::nullopt; }
std::optional<Engine::Vec3> Wheel::forwardDir() const { return hasHit ? std::optional(wheelHit.forwardDir) : std::nullopt; }
std::optional<float> Wheel::forwardSlip() const { return hasHit ? std::optional(wheelHit.forwardSlip) : std::nullopt; }
std::optional<Engine::Vec3> Wheel::sidewayDir() const { return hasHit ? std::optional(wheelHit.sidewaysDir) : std::nullopt; }
std::optional<float> Wheel::sidewaySlip() const { return hasHit ? std::optional(wheelHit.sidewaysSlip) : std::nullopt; }

}  // namespace Corvid::Vehicle
