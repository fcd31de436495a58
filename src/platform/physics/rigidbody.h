// A rigid body on a game object: dynamic (moved by the simulation, which writes the object's
// transform after every step) or kinematic (moved by the game through the transform or
// MovePosition/MoveRotation, pushing dynamic bodies but not pushed). Its shape is the compound of
// the colliders on its object and its descendants that have no body of their own.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

enum class ForceMode {
    Force,           // N, applied over the step
    Acceleration,    // m/s², over the step, mass ignored
    Impulse,         // N·s, at once
    VelocityChange,  // m/s, at once, mass ignored
};

enum class CollisionDetectionMode { Discrete, Continuous };

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // ---- properties
    float mass() const;
    void set_mass(float kg);
    float drag() const;            // linear damping per second
    void set_drag(float d);
    float angularDrag() const;
    void set_angularDrag(float d);
    bool useGravity() const;
    void set_useGravity(bool g);
    bool isKinematic() const;
    void set_isKinematic(bool k);
    // Layers (a mask) that the body's solid colliders never meet, whatever the world's matrix says.
    int excludeLayers() const;
    void set_excludeLayers(int layerMask);
    CollisionDetectionMode collisionDetectionMode() const;
    void set_collisionDetectionMode(CollisionDetectionMode m);

    // Centre of mass in the body's local space; set explicitly it stays where it was put,
    // otherwise it follows the colliders.
    Vec3 centerOfMass() const;
    void set_centerOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    // Principal moments (kg·m²) and the rotation of their axes in local space; derived from the
    // colliders and mass until set.
    Vec3 inertiaTensor() const;
    void set_inertiaTensor(Vec3 moments);
    Quat inertiaTensorRotation() const;
    void set_inertiaTensorRotation(Quat r);
    float maxAngularVelocity() const;  // rad/s
    void set_maxAngularVelocity(float w);
    // Mass-normalised kinetic energy (J/kg) below which the body may fall asleep.
    float sleepThreshold() const;
    void set_sleepThreshold(float e);

    // ---- state
    Vec3 position() const;  // the body's pose (its object's world pose)
    Quat rotation() const;
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angularVelocity() const;  // world space, rad/s
    void set_angularVelocity(Vec3 w);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    bool IsSleeping() const;
    void WakeUp();
    // Kinematic bodies: move to a pose over the next step.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat r);

    // ---- actions (forces accumulate until the next physics step)
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    struct BodyData;  // the Bullet body, owned by the physics world
    BodyData* bodyData() const { return body_.get(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void ApplyMass();
    void MassFrameChanged();
    void EnsureMassProperties() const;
    Vec3 WorldInertiaTimes(Vec3 v) const;
    std::unique_ptr<BodyData> body_;
};

}  // namespace Kestrel::Engine
