// A rigid body's Bullet shape and mass frame, built from the colliders that move with it.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

struct Child {
    Collider* collider;
    btCollisionShape* shape;
    Vec3 position;  // shape centre in the body object's frame (world units)
    Quat rotation;
    float volume;
};

// Inertia of a body without colliders: a solid ball of 0.5 m radius, a neutral guess.
constexpr float kPointMassGyration2 = 0.1f;  // m² (2/5 r²)

bool NearlyIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(q.w()) - 1) < 1e-6f;
}

}  // namespace

void PhysicsWorld::Impl::RebuildBody(Rigidbody& rb) {
    Rigidbody::BodyData& d = *rb.body_;
    btRigidBody& body = *d.body;
    const bool wasIn = body.isInWorld();
    if (wasIn) RemoveBodyObject(rb);

    const Vec3 bodyPos = rb.transform().position();
    const Quat bodyRot = rb.transform().rotation();
    const Quat toBody = Inverse(bodyRot);

    std::vector<Child> children;
    for (Collider* c : d.colliders) {
        if (c->isTrigger() || !c->shape_ || !c->shape_->shape) continue;
        if (c->shape_->concave) {
            runtime.ReportError("a triangle-mesh collider on " + c->gameObject().name +
                                " moves with a rigid body; only convex shapes can, it is left out");
            continue;
        }
        children.push_back({c, c->shape_->shape.get(),
                            toBody * (c->transform().TransformPoint(c->center()) - bodyPos),
                            (toBody * c->transform().rotation()).Normalized(), c->shape_->volume});
    }

    // Centre of mass: colliders of uniform density.
    float totalVolume = 0;
    Vec3 weighted;
    for (const Child& ch : children) {
        totalVolume += ch.volume;
        weighted += ch.position * ch.volume;
    }
    if (!d.explicitCenter) d.center = totalVolume > 0 ? weighted / totalVolume : Vec3::Zero();

    // Inertia tensor about the centre of mass, in the object's frame.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (children.empty() || totalVolume <= 0) {
        float m = d.mass * kPointMassGyration2;
        tensor = btMatrix3x3(m, 0, 0, 0, m, 0, 0, 0, m);
    }
    for (const Child& ch : children) {
        if (totalVolume <= 0) break;
        float m = d.mass * ch.volume / totalVolume;
        btVector3 local;
        ch.shape->calculateLocalInertia(m, local);
        btMatrix3x3 r(ToBt(ch.rotation));
        btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        btMatrix3x3 rotated = r * diag * r.transpose();
        btVector3 o = ToBt(ch.position - d.center);
        float o2 = o.length2();
        btMatrix3x3 shift(o2 - o.x() * o.x(), -o.x() * o.y(), -o.x() * o.z(),
                          -o.y() * o.x(), o2 - o.y() * o.y(), -o.y() * o.z(),
                          -o.z() * o.x(), -o.z() * o.y(), o2 - o.z() * o.z());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) tensor[i][j] += rotated[i][j] + m * shift[i][j];
    }
    if (!d.explicitRotation) {
        btMatrix3x3 axes;
        btMatrix3x3 diagonal = tensor;
        diagonal.diagonalize(axes, 1e-9f, 32);
        btQuaternion q;
        axes.getRotation(q);
        d.inertiaRotation = FromBt(q).Normalized();
        if (!d.explicitInertia) d.inertia = {diagonal[0][0], diagonal[1][1], diagonal[2][2]};
    } else if (!d.explicitInertia) {
        // The derived tensor seen along the axes that were set.
        btMatrix3x3 r(ToBt(d.inertiaRotation));
        btMatrix3x3 seen = r.transpose() * tensor * r;
        d.inertia = {seen[0][0], seen[1][1], seen[2][2]};
    }
    d.inertia = {std::max(d.inertia.x, 0.0f), std::max(d.inertia.y, 0.0f), std::max(d.inertia.z, 0.0f)};
    d.massFrame = ToBt(d.center, d.inertiaRotation);

    // Shape: children placed relative to the mass frame. One child that sits on the mass frame
    // is used as it is (no compound in between: cheaper in every pair test).
    std::unique_ptr<btCompoundShape> old = std::move(d.compound);
    d.owner.children.clear();
    d.childLayers.clear();
    for (const Child& ch : children) {
        d.owner.children.push_back(ch.collider);
        d.childLayers.push_back(ch.collider->gameObject().layer);
    }
    const btTransform toMass = d.massFrame.inverse();
    d.owner.compound = false;
    if (children.empty()) {
        body.setCollisionShape(&d.emptyShape);
    } else if (children.size() == 1 && NearlyIdentity(toMass * ToBt(children[0].position, children[0].rotation))) {
        body.setCollisionShape(children[0].shape);
    } else {
        d.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
        for (const Child& ch : children) d.compound->addChildShape(toMass * ToBt(ch.position, ch.rotation), ch.shape);
        body.setCollisionShape(d.compound.get());
        d.owner.compound = true;
    }
    old.reset();

    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    d.minHalfExtent = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);

    // Flags: kinematic bodies are moved by the game, never by the solver.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Without solid colliders (only triggers, as a checkpoint) it touches nothing, so standing still
        // it can sleep: Bullet then neither refreshes its bounds nor derives its velocity each step.
        const bool idle = body.getCollisionShape() == &d.emptyShape && !d.movedKinematically;
        body.forceActivationState(idle ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    rb.ApplyMass();

    const btTransform pose = BodyPoseFor(d, bodyPos, bodyRot);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.updateInertiaTensor();  // the world tensor follows the new axes
    d.knownPosition = bodyPos;
    d.knownRotation = bodyRot;
    d.shapeDirty = false;
    if (d.world) AddBodyObject(rb);
}

}  // namespace Kestrel::Engine
