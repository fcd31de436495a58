/*
 * Keeps a body's settings in BodyData and carries them into the Bullet body held there. That data
 * exists from construction, while the body joins a world only on enable, so setters also work
 * before then. Getters and setters that touch the mass frame go through a lazy rebuild: within a
 * world it runs at once or on the next read, outside it the change is only marked. Bullet's pose
 * is that of the center of mass, not of the object's origin, so poses are converted through
 * massFrame both ways. Forces and velocities go straight to Bullet, and kinematic bodies ignore
 * them.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

// Mass below which a body is treated as this light: Bullet divides by it.
constexpr float kMinMass = 1e-7f;

bool IsZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The construction mass of 1 keeps Bullet from treating the new body as static. There is no motion
// state, so Bullet neither fetches nor delivers poses by itself. The user pointer holds the
// address of owner, so a BodyData must stay where it was built.
Rigidbody::BodyData::BodyData() {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(&owner);
}

// massFrame is applied first, in the object's local space. An unrotated object at (5, 0, 0) whose
// mass frame is offset by (0, 1, 0) gives a Bullet body at (5, 1, 0).
btTransform BodyPoseFor(const Rigidbody::BodyData& d, Vec3 position, Quat rotation) {
    return ToBt(position, rotation) * d.massFrame;
}

// Undoes BodyPoseFor: the body at (5, 1, 0) with offset (0, 1, 0) leads back to an object at (5,
// 0, 0). Normalizing keeps rounding errors out of the object's rotation.
void ObjectPoseOf(const Rigidbody::BodyData& d, Vec3& position, Quat& rotation) {
    btTransform t = d.body->getWorldTransform() * d.massFrame.inverse();
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation()).Normalized();
}

Rigidbody::Rigidbody() : body_(std::make_unique<BodyData>()) {
    SkipUpdateHooks();
    body_->owner.body = this;
    body_->owner.dynamic = true;
    set_sleepThreshold(body_->sleepThreshold);
}

// Runs while body_ still exists, since members are destroyed only after this body of code.
Rigidbody::~Rigidbody() {
    if (body_->world) body_->world->impl().RemoveBody(*this, false);
}

void Rigidbody::OnCreate() {}

void Rigidbody::OnEnable() { PhysicsWorld::Of(runtime()).impl().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (body_->world) body_->world->impl().RemoveBody(*this, true);
}

// ---------------------------------------------------------------- properties

float Rigidbody::mass() const { return body_->mass; }

void Rigidbody::set_mass(float kg) {
    if (!std::isfinite(kg)) return;
    // Clamped before the division below can ever see it as the old mass. Going from 2 to 6 kg
    // multiplies derived moments by 3.
    kg = std::max(kg, kMinMass);
    BodyData& d = *body_;
    // Derived moments scale with the mass; moments that were set stay as they are.
    if (!d.explicitInertia) d.inertia = d.inertia * (kg / d.mass);
    d.mass = kg;
    ApplyMass();
}

void Rigidbody::ApplyMass() {
    BodyData& d = *body_;
    if (d.kinematic) {
        // Zero mass gives Bullet an inverse mass of zero, so forces and contacts cannot push the
        // body.
        d.body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        d.body->setMassProps(d.mass, ToBt(d.inertia));
    }
    // setMassProps changes only the local inverse inertia; the world-space tensor has to be
    // recomputed from it.
    d.body->updateInertiaTensor();
    // Sleep thresholds depend on the radius of gyration.
    set_sleepThreshold(d.sleepThreshold);
}

float Rigidbody::drag() const { return body_->drag; }
void Rigidbody::set_drag(float d) {
    body_->drag = std::isfinite(d) ? std::max(d, 0.0f) : 0.0f;
    body_->dampingStep = -1;
}
float Rigidbody::angularDrag() const { return body_->angularDrag; }
void Rigidbody::set_angularDrag(float d) {
    body_->angularDrag = std::isfinite(d) ? std::max(d, 0.0f) : 0.0f;
    body_->dampingStep = -1;
}

bool Rigidbody::useGravity() const { return body_->useGravity; }
void Rigidbody::set_useGravity(bool g) {
    BodyData& d = *body_;
    d.useGravity = g;
    int flags = d.body->getFlags();
    // The flag stops Bullet from giving the body the world's gravity when it is added; the
    // setGravity call below covers the body as it is now. Both are needed to switch gravity off.
    d.body->setFlags(g ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    btVector3 worldG = d.world ? ToBt(d.world->gravity()) : btVector3(0, -9.81f, 0);
    d.body->setGravity(g && !d.kinematic ? worldG : btVector3(0, 0, 0));
    // A sleeping body would otherwise stay hanging where it is.
    if (g) d.body->activate();
}

bool Rigidbody::isKinematic() const { return body_->kinematic; }
void Rigidbody::set_isKinematic(bool k) {
    if (k == body_->kinematic) return;
    body_->kinematic = k;
    body_->owner.dynamic = !k;
    if (body_->world)
        body_->world->impl().RebuildBody(*this);  // flags, mass and the pair filter change together
    else
        ApplyMass();
}

int Rigidbody::excludeLayers() const { return static_cast<int>(body_->excludeLayers); }
void Rigidbody::set_excludeLayers(int layerMask) {
    const auto bits = static_cast<std::uint32_t>(layerMask);
    if (bits == body_->excludeLayers) return;
    body_->excludeLayers = bits;
    // A mask only filters new pairs: the body leaves the broadphase with its pairs and comes back.
    if (body_->world && body_->body->isInWorld()) {
        PhysicsWorld::Impl& impl = body_->world->impl();
        impl.RemoveBodyObject(*this);
        impl.AddBodyObject(*this);
    }
}

CollisionDetectionMode Rigidbody::collisionDetectionMode() const { return body_->detection; }
void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) { body_->detection = m; }

void Rigidbody::EnsureMassProperties() const {
    // Const getters come through here, hence the cast. Without a world nothing is rebuilt, and
    // they return the values last stored.
    if (body_->world && body_->shapeDirty) body_->world->impl().RebuildBody(const_cast<Rigidbody&>(*this));
}

Vec3 Rigidbody::centerOfMass() const {
    EnsureMassProperties();
    return body_->center;
}
void Rigidbody::set_centerOfMass(Vec3 local) {
    if (!Finite(local)) return;
    body_->explicitCenter = true;
    body_->center = local;
    MassFrameChanged();
}
Vec3 Rigidbody::worldCenterOfMass() const {
    EnsureMassProperties();
    if (body_->world) return FromBt(body_->body->getCenterOfMassPosition());
    // A center of (0, 1, 0) on an object at (5, 3, 0), turned half around z, lies at (5, 2, 0).
    // The object's scale plays no part.
    return transform().position() + transform().rotation() * body_->center;
}

Vec3 Rigidbody::inertiaTensor() const {
    EnsureMassProperties();
    return body_->inertia;
}
void Rigidbody::set_inertiaTensor(Vec3 moments) {
    if (!Finite(moments)) return;
    body_->explicitInertia = true;
    // Bullet reads a moment of zero as infinite inertia, so the body cannot be turned about that
    // axis.
    body_->inertia = {std::max(moments.x, 0.0f), std::max(moments.y, 0.0f), std::max(moments.z, 0.0f)};
    MassFrameChanged();
}
Quat Rigidbody::inertiaTensorRotation() const {
    EnsureMassProperties();
    return body_->inertiaRotation;
}
void Rigidbody::set_inertiaTensorRotation(Quat r) {
    body_->explicitRotation = true;
    body_->inertiaRotation = r.Normalized();
    MassFrameChanged();
}

void Rigidbody::MassFrameChanged() {
    if (body_->world)
        body_->world->impl().RebuildBody(*this);
    else
        body_->shapeDirty = true;
}

float Rigidbody::maxAngularVelocity() const { return body_->maxAngularVelocity; }
void Rigidbody::set_maxAngularVelocity(float w) {
    if (std::isfinite(w)) body_->maxAngularVelocity = std::max(w, 0.0f);
}

float Rigidbody::sleepThreshold() const { return body_->sleepThreshold; }
void Rigidbody::set_sleepThreshold(float e) {
    if (!std::isfinite(e)) return;
    BodyData& d = *body_;
    d.sleepThreshold = std::max(e, 0.0f);
    // Kinetic energy per kilogram e = v²/2 + (k²)ω²/2, k the radius of gyration: each part alone
    // stays below e. Bullet wants both speeds below their thresholds for its deactivation time.
    float k2 = std::max((d.inertia.x + d.inertia.y + d.inertia.z) / (3 * d.mass), 1e-4f);
    // With 2 kg and moments of 0.08 each, k2 is 0.24 / 6 = 0.04; a threshold of 0.005 then gives
    // 0.1 linear and 0.5 angular. The floor on k2 avoids dividing by zero when all moments are
    // zero.
    float linear = std::sqrt(2 * d.sleepThreshold);
    float angular = std::sqrt(2 * d.sleepThreshold / k2);
    d.body->setSleepingThresholds(linear, angular);
}

// ---------------------------------------------------------------- state

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

Vec3 Rigidbody::velocity() const { return FromBt(body_->body->getLinearVelocity()); }
void Rigidbody::set_velocity(Vec3 v) {
    if (!Finite(v) || body_->kinematic) return;
    body_->body->setLinearVelocity(ToBt(v));
    // Setting zero does not wake a sleeping body.
    if (!IsZero(v)) body_->body->activate();
}
Vec3 Rigidbody::angularVelocity() const { return FromBt(body_->body->getAngularVelocity()); }
void Rigidbody::set_angularVelocity(Vec3 w) {
    if (!Finite(w) || body_->kinematic) return;
    float limit = body_->maxAngularVelocity, len = w.Length();
    // Shortens the vector but keeps its axis: length 14 with a limit of 7 is halved. A limit of 0
    // leaves zero, which also skips the wake-up below.
    if (len > limit && len > 0) w = w * (limit / len);
    body_->body->setAngularVelocity(ToBt(w));
    if (!IsZero(w)) body_->body->activate();
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    Vec3 com = worldCenterOfMass();
    // Bullet's linear velocity is that of the center of mass, so the arm starts there. With
    // velocity (1, 0, 0), spin (0, 0, 2) and arm (0, 1, 0) the point moves at (-1, 0, 0).
    return velocity() + Cross(angularVelocity(), worldPoint - com);
}

bool Rigidbody::IsSleeping() const {
    return body_->body->isInWorld() && !body_->kinematic && !body_->body->isActive();
}
void Rigidbody::WakeUp() {
    if (!body_->kinematic) body_->body->activate(true);
}

void Rigidbody::MovePosition(Vec3 p) {
    if (!Finite(p)) return;
    // Only records the target; the pose does not change here, and a later call replaces an earlier
    // one. Position and rotation targets are independent.
    body_->hasMovePosition = true;
    body_->movePosition = p;
}
void Rigidbody::MoveRotation(Quat r) {
    body_->hasMoveRotation = true;
    body_->moveRotation = r.Normalized();
}

// ---------------------------------------------------------------- actions

Vec3 Rigidbody::WorldInertiaTimes(Vec3 v) const {
    const btRigidBody& b = *body_->body;
    const btMatrix3x3& r = b.getWorldTransform().getBasis();
    btVector3 inv = b.getInvInertiaDiagLocal();
    // The inertia is diagonal only in the body's own axes, so v is turned into them, scaled and
    // turned back; the transpose is the inverse of a rotation. Bullet stores inverse moments: 0.5
    // means a moment of 2, so 3 becomes 6. An inverse of zero marks an axis that cannot turn and
    // yields 0.
    btVector3 local = r.transpose() * ToBt(v);
    for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
    return FromBt(r * local);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!Finite(force) || IsZero(force) || body_->kinematic) return;
    btRigidBody& b = *body_->body;
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
        // Bullet divides by the mass again, so multiplying cancels it: 2 m/s² on 4 kg is applied
        // as 8 N. Forces act over the next step, while impulses and velocity changes show at once.
        case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * body_->mass)); break;
        case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force)); break;
    }
    b.activate();
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) { AddForce(transform().rotation() * localForce, mode); }

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!Finite(force) || !Finite(worldPoint) || IsZero(force) || body_->kinematic) return;
    EnsureMassProperties();
    btRigidBody& b = *body_->body;
    btVector3 rel = ToBt(worldPoint - worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force: b.applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: b.applyForce(ToBt(force * body_->mass), rel); break;
        case ForceMode::Impulse: b.applyImpulse(ToBt(force), rel); break;
        // Unlike in AddForce this must be an impulse, because the offset also causes spin. On 4
        // kg, a change of (0, 0, 1) at arm (1, 0, 0) adds exactly that velocity plus an angular
        // impulse of (0, -4, 0).
        case ForceMode::VelocityChange: b.applyImpulse(ToBt(force * body_->mass), rel); break;
    }
    b.activate();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Finite(torque) || IsZero(torque) || body_->kinematic) return;
    btRigidBody& b = *body_->body;
    switch (mode) {
        case ForceMode::Force: b.applyTorque(ToBt(torque)); break;
        // Bullet multiplies torque by the inverse inertia, so scaling by the inertia first leaves
        // the requested angular acceleration.
        case ForceMode::Acceleration: b.applyTorque(ToBt(WorldInertiaTimes(torque))); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque)); break;
    }
    b.activate();
}

}  // namespace Kestrel::Engine
