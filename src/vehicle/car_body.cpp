/*
 * Shapes how the car's rigidbody moves: start sets its mass properties, then the physics step and
 * the contact callbacks add forces and impulses to it. Without a rigidbody on the object, each
 * callback returns at once.
 */
#include "vehicle/car_body.h"

#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"

namespace Corvid::Vehicle {

using Engine::Vec3;

void CarBody::OnStart() {
    rigidbody = GetComponent<Engine::Rigidbody>();
    if (!rigidbody) return;
    rigidbody->set_maxAngularVelocity(maxAngularVelocity);
    // The marker's world position is converted because the body takes its centre of mass in local
    // space.
    if (centerOfMass) rigidbody->set_centerOfMass(transform().InverseTransformPoint(centerOfMass->position()));
    rigidbody->set_inertiaTensorRotation(Engine::Euler(inertiaTensorRotationAngle, 0, 0));
    rigidbody->set_inertiaTensor(Engine::Scale(rigidbody->inertiaTensor(), inertiaTensorMultiplier));
    rigidbody->set_sleepThreshold(0.1f);
}

void CarBody::OnPhysicsStep() {
    if (!rigidbody) return;
    const Vec3 g = Engine::PhysicsWorld::Of(runtime()).gravity();
    const Vec3 com = rigidbody->worldCenterOfMass();
    // Adds only the part above one world gravity, half of it at 1.5; acting at the centre of mass,
    // it causes no rotation.
    rigidbody->AddForceAtPosition(g * (rigidbody->mass() * (gravityMultiplier - 1.0f)), com);
    const Vec3 downforce = -transform().up() * (rigidbody->velocity().Length() * downforceCoefficient);
    rigidbody->AddForceAtPosition(downforce, com);
}

void CarBody::OnContactStay(const Engine::Collision&) {
    if (!rigidbody) return;
    const Vec3 v = rigidbody->velocity();
    // At very low speed the fixed force could reverse the motion and make the car jitter.
    if (v.Length() <= 2.5f) return;
    // A fixed force along the car's own axis, against whichever way it travels.
    const Vec3 forward = transform().forward();
    const float s = Engine::Dot(v, forward) > 0 ? 1.0f : -1.0f;
    rigidbody->AddForce(-forward * (hitForwardFriction * s));
}

void CarBody::OnContactBegin(const Engine::Collision& collision) {
    if (!rigidbody) return;
    rigidbody->set_angularVelocity(Vec3::Zero());
    // An impact at 20 m/s gives a = 0.02, so the default backward and downward impulses are 40 and
    // 20.
    const float a = collision.relativeVelocity.Length() / 1000.0f;
    rigidbody->AddForce(-transform().forward() * (hitForwardImpluse * a), Engine::ForceMode::Impulse);
    // Mean of the contact normals (towards the car); no points, no sideways push.
    Vec3 n;
    for (const auto& c : collision.contacts) n += c.normal;
    // The mean is not renormalized, so normals that point against each other weaken the push.
    if (!collision.contacts.empty()) n /= static_cast<float>(collision.contacts.size());
    rigidbody->AddForce(n * (hitNormalImpluse * a), Engine::ForceMode::Impulse);
    rigidbody->AddForce(Vec3{0, -1, 0} * (hitDownImpluse * a), Engine::ForceMode::Impulse);
}

}  // namespace Corvid::Vehicle
