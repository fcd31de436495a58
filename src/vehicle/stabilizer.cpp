/*
 * Each physics step compares how far the springs of the two wheels are extended and pushes the
 * body at each grounded wheel, with opposite signs, so that the difference shrinks.
 */
#include "vehicle/stabilizer.h"

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/game_object.h"

namespace Corvid::Vehicle {

namespace {

// 0 with the spring fully compressed, 1 fully extended (and 1 in the air).
float Extension(const Engine::WheelCollider& wheel, bool& grounded) {
    Engine::WheelHit hit;
    grounded = wheel.GetGroundHit(hit);
    if (!grounded || wheel.suspensionDistance <= 0) return 1.0f;
    const Engine::Vec3 local = wheel.transform().InverseTransformPoint(hit.point);
    return (-local.y - wheel.radius) / wheel.suspensionDistance;
}

}  // namespace

void Stabilizer::OnStart() { rigidbody = GetComponent<Engine::Rigidbody>(); }

void Stabilizer::OnPhysicsStep() {
    if (!rigidbody || !leftWheel || !rightWheel) return;
    bool leftGrounded = false, rightGrounded = false;
    const float left = Extension(*leftWheel, leftGrounded);
    const float right = Extension(*rightWheel, rightGrounded);
    // With left 0.8, right 0.3 and coefficient 10000 the force is 5000: down at the left wheel, up
    // at the right.
    const float force = (left - right) * coefficient;
    // A wheel in the air counts as fully extended in the difference but gets no force itself.
    if (leftGrounded)
        rigidbody->AddForceAtPosition(leftWheel->transform().up() * -force, leftWheel->transform().position());
    if (rightGrounded)
        rigidbody->AddForceAtPosition(rightWheel->transform().up() * force, rightWheel->transform().position());
}

}  // namespace Corvid::Vehicle
