// Ray, sphere-sweep and overlap queries. Every query filters on the layer of each collider it
// meets (a body's colliders may sit on different layers) and on the trigger flag.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

// Longest ray or sweep a query runs: "infinite" distances are clamped to this, metres.
constexpr float kMaxQueryDistance = 1e5f;

struct QueryFilter {
    std::uint32_t mask;
    bool triggers;

    bool Object(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<const CollisionOwner*>(o->getUserPointer());
        if (!owner) return false;
        if (owner->trigger && !triggers) return false;
        return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    // The collider met, or null when its own layer is not asked for.
    Collider* Part(const btCollisionObject* o, int index) const {
        auto* owner = static_cast<const CollisionOwner*>(o->getUserPointer());
        Collider* c = owner ? owner->ColliderAt(index) : nullptr;
        if (!c) return nullptr;
        return (PhysicsWorld::Impl::LayerBit(c->gameObject().layer) & mask) ? c : nullptr;
    }
};

bool PrepareCast(Vec3 origin, Vec3& direction, float& maxDistance) {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    float len = direction.Length();
    if (!(len > 0) || !std::isfinite(len) || std::isnan(maxDistance) || maxDistance < 0) return false;
    direction = direction / len;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<std::pair<float, RaycastHit>> hits;  // by fraction
    btVector3 from, to;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter.Part(r.m_collisionObject, index);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = FromBt(n.normalized());
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        if (all) {
            auto same = std::find_if(hits.begin(), hits.end(), [c](auto& h) { return h.second.collider == c; });
            if (same == hits.end())
                hits.emplace_back(r.m_hitFraction, hit);
            else if (r.m_hitFraction < same->first)
                *same = {r.m_hitFraction, hit};
            return m_closestHitFraction;  // keep looking
        }
        if (hits.empty() || r.m_hitFraction < hits[0].first) hits.assign(1, {r.m_hitFraction, hit});
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<std::pair<float, RaycastHit>> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter.Part(r.m_hitCollisionObject, index);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = FromBt(r.m_hitPointLocal);
        hit.normal = FromBt(n.normalized());
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        if (all) {
            auto same = std::find_if(hits.begin(), hits.end(), [c](auto& h) { return h.second.collider == c; });
            if (same == hits.end())
                hits.emplace_back(r.m_hitFraction, hit);
            else if (r.m_hitFraction < same->first)
                *same = {r.m_hitFraction, hit};
            return m_closestHitFraction;
        }
        if (hits.empty() || r.m_hitFraction < hits[0].first) hits.assign(1, {r.m_hitFraction, hit});
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = filter.Part(other, probeFirst ? index1 : index0);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

std::vector<RaycastHit> Sorted(std::vector<std::pair<float, RaycastHit>>& hits, float length) {
    std::stable_sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (auto& [fraction, hit] : hits) {
        hit.distance = fraction * length;
        out.push_back(hit);
    }
    return out;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::CastRay(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                             QueryTriggerInteraction triggers, bool all) const {
    if (!PrepareCast(origin, direction, maxDistance)) return {};
    RayCallback cb;
    cb.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::Collide};
    cb.all = all;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + direction * maxDistance);
    impl_->world->rayTest(cb.from, cb.to, cb);
    return Sorted(cb.hits, maxDistance);
}

std::vector<RaycastHit> PhysicsWorld::CastSphere(Vec3 origin, float radius, Vec3 direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers, bool all) const {
    if (!PrepareCast(origin, direction, maxDistance) || !(radius > 0)) return {};
    btSphereShape sphere(radius);
    SweepCallback cb;
    cb.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::Collide};
    cb.all = all;
    btTransform from = ToBt(origin, Quat::Identity()), to = ToBt(origin + direction * maxDistance, Quat::Identity());
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0);
    return Sorted(cb.hits, maxDistance);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                           QueryTriggerInteraction triggers) const {
    auto hits = CastRay(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    hit = hits[0];
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
    return CastRay(origin, direction, maxDistance, layerMask, triggers, true);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                              int layerMask, QueryTriggerInteraction triggers) const {
    auto hits = CastSphere(origin, radius, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    hit = hits[0];
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                    int layerMask, QueryTriggerInteraction triggers) const {
    return CastSphere(origin, radius, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) const {
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return {};
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quat::Identity()));
    OverlapCallback cb;
    cb.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::Collide};
    cb.probe = &probe;
    impl_->world->contactTest(&probe, cb);
    return cb.found;
}

}  // namespace Kestrel::Engine
