/*
 * Compares this object's heading with the car's direction of travel each physics step, then
 * rewrites the wheel's sideways stiffness from the value saved at start.
 */
#include "vehicle/anti_oversteer.h"

#include <cmath>

#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/game_object.h"

namespace Corvid::Vehicle {

using Engine::Vec3;

void AntiOversteer::OnStart() {
    rigidbody = GetComponentInParent<Engine::Rigidbody>();
    wheelCollider = GetComponent<Engine::WheelCollider>();
    if (wheelCollider) oldStiffness = wheelCollider->sidewaysFriction.stiffness;
}

void AntiOversteer::OnPhysicsStep() {
    if (!rigidbody || !wheelCollider) return;
    const Vec3 f = transform().forward();
    const Vec3 u = transform().up();
    const Vec3 velocity = rigidbody->velocity();
    // Only motion in the object's own floor plane counts as sliding, so the part of the velocity
    // along its up axis is removed.
    const Vec3 v = (velocity - u * Engine::Dot(velocity, u)).Normalized();
    angle = -std::asin(Engine::Clamp(Engine::Dot(Engine::Cross(f, v), u), -1.0f, 1.0f));
    angularVelo = rigidbody->angularVelocity().y;
    Engine::WheelFrictionCurve curve = wheelCollider->sidewaysFriction;
    // Scaling from oldStiffness rather than the current value keeps the cut from compounding step
    // after step; at 3 rad/s the default factor leaves 70 %.
    if (angle * wheelCollider->steerAngle < 0)
        curve.stiffness = oldStiffness * (1.0f - Engine::Clamp01(compensationFactor * std::fabs(angularVelo)));
    else
        curve.stiffness = oldStiffness;
    wheelCollider->sidewaysFriction = curve;
}

}  // namespace Corvid::Vehicle
