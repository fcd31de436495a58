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

// Where the segment from `from` to `to` enters a box object, as a fraction of the segment, with the
// entry face's normal; false when it misses or starts inside. Bullet casts rays at convex shapes
// with an iterative convex cast whose tolerance grows with the shape: centimetres off on a road-
// sized box, and a miss on a ground box kilometres wide. The slab test is exact at any size.
bool RayIntoBox(const btCollisionObject& o, const btVector3& from, const btVector3& to, float& fraction, btVector3& normal) {
    const btTransform& xf = o.getWorldTransform();
    btVector3 half = static_cast<const btBoxShape*>(o.getCollisionShape())->getHalfExtentsWithMargin();
    btVector3 a = xf.invXform(from), d = xf.invXform(to) - a;
    float enter = 0, leave = 1;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        float s = -1;  // entering through the face on the negative side
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside: a ray reports what it runs into
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = enter;
    normal = xf.getBasis() * n;
    return true;
}

// For the "all hits" forms: one hit per collider, the nearest.
void KeepNearestPerCollider(std::vector<std::pair<float, RaycastHit>>& hits, float fraction, const RaycastHit& hit) {
    auto same = std::find_if(hits.begin(), hits.end(), [&](auto& h) { return h.second.collider == hit.collider; });
    if (same == hits.end())
        hits.emplace_back(fraction, hit);
    else if (fraction < same->first)
        *same = {fraction, hit};
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    mutable std::vector<std::pair<float, RaycastHit>> hits;  // by fraction
    btVector3 from, to;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!filter.Object(proxy)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        // Boxes are answered here, exactly, and not handed to Bullet's cast.
        float fraction;
        btVector3 n;
        if (RayIntoBox(*o, from, to, fraction, n)) const_cast<RayCallback*>(this)->Add(o, -1, fraction, n);
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Add(r.m_collisionObject, index, r.m_hitFraction, n);
    }

    btScalar Add(const btCollisionObject* object, int index, float fraction, const btVector3& n) {
        Collider* c = filter.Part(object, index);
        if (!c) return m_closestHitFraction;
        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, fraction));
        hit.normal = FromBt(n.normalized());
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        if (all) {
            KeepNearestPerCollider(hits, fraction, hit);
            return m_closestHitFraction;  // keep looking
        }
        if (fraction >= m_closestHitFraction && !hits.empty()) return m_closestHitFraction;
        hits.assign(1, {fraction, hit});
        m_closestHitFraction = fraction;
        m_collisionObject = object;
        return fraction;
    }
};

// Squared distance from `center` to the surface of a box or a sphere, 0 from inside; negative for
// other shapes. Both sphere queries answer boxes and spheres with it instead of Bullet's general
// convex test (GJK), which costs many times more.
btScalar SurfaceDistance2(const btCollisionShape* shape, const btTransform& pose, const btVector3& center) {
    btVector3 local = pose.invXform(center);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btVector3 outside(std::max(std::fabs(local.x()) - half.x(), 0.0f), std::max(std::fabs(local.y()) - half.y(), 0.0f),
                          std::max(std::fabs(local.z()) - half.z(), 0.0f));
        return outside.length2();
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        btScalar d = std::max(local.length() - static_cast<const btSphereShape*>(shape)->getRadius(), 0.0f);
        return d * d;
    }
    return -1;
}

// Whether a sphere at `center` already overlaps a box or sphere object, or a box or sphere part of
// a body made of several. A sweep reports what it runs into, so such objects are left out; testing
// them here also spares Bullet's cast from its costly start-in-penetration case (a car's own body
// around a sweep that starts inside it).
bool StartsOverlapping(const btCollisionObject& o, const btVector3& center, float radius) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            btScalar d2 = SurfaceDistance2(compound->getChildShape(i), pose * compound->getChildTransform(i), center);
            if (d2 >= 0 && d2 < radius * radius) return true;
        }
        return false;
    }
    btScalar d2 = SurfaceDistance2(shape, pose, center);
    return d2 >= 0 && d2 < radius * radius;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<std::pair<float, RaycastHit>> hits;
    btVector3 start;
    float radius = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(proxy) && !StartsOverlapping(*static_cast<const btCollisionObject*>(proxy->m_clientObject), start, radius);
    }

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
            KeepNearestPerCollider(hits, r.m_hitFraction, hit);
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

    void Add(Collider* c) {
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Add(filter.Part(other, probeFirst ? index1 : index0));
        return 0;
    }
};

// The objects whose bounds meet the sphere's: boxes and spheres (and bodies made only of them) are
// tested here, anything else by Bullet against the probe.
struct OverlapGather : btBroadphaseAabbCallback {
    OverlapCallback* exact = nullptr;
    btCollisionWorld* world = nullptr;
    btCollisionObject* probe = nullptr;
    btVector3 center;
    btScalar radius = 0;

    bool process(const btBroadphaseProxy* proxy) override {
        if (!exact->filter.Object(proxy)) return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        const btScalar r2 = radius * radius;
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            const int n = compound->getNumChildShapes();
            bool simple = true;
            for (int i = 0; i < n && simple; ++i) {
                int type = compound->getChildShape(i)->getShapeType();
                simple = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
            }
            if (simple) {
                for (int i = 0; i < n; ++i)
                    if (SurfaceDistance2(compound->getChildShape(i), pose * compound->getChildTransform(i), center) <= r2)
                        exact->Add(exact->filter.Part(o, i));
                return true;
            }
        } else if (btScalar d2 = SurfaceDistance2(shape, pose, center); d2 >= 0) {
            if (d2 <= r2) exact->Add(exact->filter.Part(o, -1));
            return true;
        }
        world->contactPairTest(probe, o, *exact);
        return true;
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
    if (!impl_->dirtyBodies.empty()) impl_->RebuildDirtyBodies();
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
    if (!impl_->dirtyBodies.empty()) impl_->RebuildDirtyBodies();
    btSphereShape sphere(radius);
    SweepCallback cb;
    cb.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::Collide};
    cb.all = all;
    cb.start = ToBt(origin);
    cb.radius = radius;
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
    if (!impl_->dirtyBodies.empty()) impl_->RebuildDirtyBodies();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Quat::Identity()));
    OverlapCallback cb;
    cb.filter = {static_cast<std::uint32_t>(layerMask), triggers == QueryTriggerInteraction::Collide};
    cb.probe = &probe;
    OverlapGather gather;
    gather.exact = &cb;
    gather.world = impl_->world.get();
    gather.probe = &probe;
    gather.center = ToBt(center);
    gather.radius = radius;
    btVector3 lo, hi;
    sphere.getAabb(probe.getWorldTransform(), lo, hi);
    impl_->world->getBroadphase()->aabbTest(lo, hi, gather);
    return cb.found;
}

}  // namespace Kestrel::Engine
