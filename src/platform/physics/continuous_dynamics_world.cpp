/*
 * Gives fast continuous bodies at most one extra contact per step, made before the solver runs.
 * createPredictiveContacts picks the bodies by predicted motion, SweepBody casts their convex
 * parts, and SweepCallback filters the hits and keeps the nearest approaching one. The resulting
 * manifold goes both into Bullet's predictive list, which the solver reads, and into speculative_,
 * which contact reporting later asks about.
 */
#include "platform/physics/continuous_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/physics/physics_internal.h"

namespace Kestrel::Engine {

namespace {

// Share of the smallest half extent a continuous body may move per step before it sweeps: below
// it, the discrete test still sees any obstacle before the body's centre reaches it.
constexpr float kSweepFraction = 0.25f;
// Hits whose normal is this close to perpendicular to the motion are grazing (the road under a
// car driving along it), not approaching.
constexpr float kApproachCosine = 0.05f;

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    const CollisionOwner* selfOwner;
    btVector3 direction;  // unit motion
    int selfGroup, selfMask;
    btVector3 normal, point;
    const btCollisionObject* hit = nullptr;
    int hitIndex = -1;

    // Layers must accept each other in both directions. Objects without contact response or an
    // owner are skipped, and so is anything riding the same body, which would otherwise block its
    // own sweep.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self || !other->hasContactResponse()) return false;
        if (!(proxy->m_collisionFilterGroup & selfMask) || !(selfGroup & proxy->m_collisionFilterMask)) return false;
        auto* owner = static_cast<const CollisionOwner*>(other->getUserPointer());
        return owner && !(owner->body && owner->body == selfOwner->body);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Head-on motion gives -1, sliding along a surface about 0, and moving away a positive
        // value. Returning the current fraction leaves the sweep's reach unchanged, so a wall
        // behind the grazed road can still be found.
        if (n.dot(direction) > -kApproachCosine) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = n;
            point = r.m_hitPointLocal;  // world space for convex sweeps
            hit = r.m_hitCollisionObject;
            // Ends up as the contact's m_index1, from which ColliderAt finds the collider; with -1
            // it falls back to the single collider or the first child.
            hitIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        }
        return r.m_hitFraction;
    }
};

}  // namespace

void ContinuousDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    // Must be emptied together with the release: the set holds raw pointers, and a recycled
    // manifold at an old address would pass for speculative.
    speculative_.clear();
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        auto* owner = static_cast<const CollisionOwner*>(body->getUserPointer());
        if (!owner || !owner->body) continue;
        const Rigidbody::BodyData& d = *owner->body->bodyData();
        if (d.detection != CollisionDetectionMode::Continuous) continue;
        body->predictIntegratedTransform(timeStep, predicted);
        btVector3 motion = predicted.getOrigin() - body->getWorldTransform().getOrigin();
        // With a half extent of 0.5 m the limit is 0.125 m, or 6.25 m/s at a 0.02 s step. The
        // strict comparison also keeps zero motion out of SweepBody, which normalizes it.
        float limit = kSweepFraction * d.minHalfExtent;
        if (motion.length2() > limit * limit) SweepBody(*body, motion);
    }
}

void ContinuousDynamicsWorld::SweepBody(btRigidBody& body, const btVector3& motion) {
    auto* owner = static_cast<const CollisionOwner*>(body.getUserPointer());
    const btTransform& pose = body.getWorldTransform();
    SweepCallback cb;
    cb.self = &body;
    cb.selfOwner = owner;
    cb.direction = motion.normalized();
    cb.selfGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
    cb.selfMask = body.getBroadphaseHandle()->m_collisionFilterMask;

    // Every convex part of the body, moved along the motion without turning (as Bullet does).
    int childIndex = -1, bestChild = -1;
    float best = 1;
    btVector3 bestNormal, bestPoint;
    const btCollisionObject* bestHit = nullptr;
    int bestHitIndex = -1;
    auto sweep = [&](const btCollisionShape* shape, const btTransform& local) {
        if (!shape->isConvex()) return;
        btTransform from = pose * local, to = from;
        to.setOrigin(from.getOrigin() + motion);
        // Starting from the best fraction so far lets a later part win only with an earlier hit;
        // clearing the hit keeps the previous part's result from being read again.
        cb.m_closestHitFraction = best;
        cb.hit = nullptr;
        convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, cb, 0);
        if (cb.hit && cb.m_closestHitFraction < best) {
            best = cb.m_closestHitFraction;
            bestNormal = cb.normal;
            bestPoint = cb.point;
            bestHit = cb.hit;
            bestHitIndex = cb.hitIndex;
            bestChild = childIndex;
        }
    };
    const btCollisionShape* shape = body.getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            childIndex = i;
            sweep(compound->getChildShape(i), compound->getChildTransform(i));
        }
    } else {
        sweep(shape, btTransform::getIdentity());
    }
    if (!bestHit) return;

    // The gap along the normal; the solver lets the body close it and no more.
    btVector3 travel = motion * best;
    // A 1 m motion stopped at 0.6 gives a gap of 0.6 m head-on, but 0.3 m when it runs 60 degrees
    // off the normal.
    float distance = travel.dot(-bestNormal);
    btVector3 onOther = bestPoint;
    // The touching point moved back to where it sits on the body at the start of the step.
    btVector3 onBody = bestPoint - travel;
    btPersistentManifold* manifold = m_dispatcher1->getNewManifold(&body, bestHit);
    // Hands the manifold to the list that releasePredictiveContacts frees on the next step.
    m_predictiveManifolds.push_back(manifold);
    speculative_.insert(manifold);
    btManifoldPoint pt(pose.inverse() * onBody, bestHit->getWorldTransform().inverse() * onOther, bestNormal, distance);
    pt.m_index0 = bestChild;
    pt.m_index1 = bestHitIndex;
    // The predictive flag lets Bullet accept a gap wider than its usual contact breaking distance.
    int index = manifold->addManifoldPoint(pt, true);
    btManifoldPoint& added = manifold->getContactPoint(index);
    // Any restitution could bounce the body off a surface it has not reached yet.
    added.m_combinedRestitution = 0;
    added.m_combinedFriction = gCalculateCombinedFrictionCallback(&body, bestHit);
    // The point was built from local positions only, so the world ones are filled in here;
    // GatherPairs reports their midpoint.
    added.m_positionWorldOnA = onBody;
    added.m_positionWorldOnB = onOther;
}

}  // namespace Kestrel::Engine
