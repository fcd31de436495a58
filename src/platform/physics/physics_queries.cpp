// Ray, sphere-sweep and overlap queries. Every query filters on the layer of each collider it
// meets (a body's colliders may sit on different layers) and on the trigger flag.
#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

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
bool RayIntoBox(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& to, float& fraction,
                btVector3& normal) {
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

bool RayIntoBox(const btCollisionObject& o, const btVector3& from, const btVector3& to, float& fraction, btVector3& normal) {
    return RayIntoBox(o.getWorldTransform(), static_cast<const btBoxShape*>(o.getCollisionShape())->getHalfExtentsWithMargin(),
                      from, to, fraction, normal);
}

// Whether the segment from `a` along `d` (a + d for its end) passes through the box lo..hi.
bool SegmentMeetsBounds(const btVector3& a, const btVector3& d, const btVector3& lo, const btVector3& hi) {
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

bool AllBoxes(const btCompoundShape& compound) {
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
}

// Calls visit(child) for each child of a compound whose bounds the segment (compound-local, from
// `a` along `d`) passes through, walking the compound's own tree when it has one.
template <typename Visit>
void ChildrenAlong(const btCompoundShape& compound, const btVector3& a, const btVector3& d, Visit&& visit) {
    const btDbvt* tree = compound.getDynamicAabbTree();
    if (!tree || !tree->m_root) {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) visit(i);
        return;
    }
    const btDbvtNode* stack[128];
    int top = 0;
    stack[top++] = tree->m_root;
    while (top > 0) {
        const btDbvtNode* node = stack[--top];
        if (!SegmentMeetsBounds(a, d, node->volume.Mins(), node->volume.Maxs())) continue;
        if (node->isleaf()) {
            visit(node->dataAsInt);
        } else if (top + 2 <= 128) {
            stack[top++] = node->childs[0];
            stack[top++] = node->childs[1];
        } else {
            for (int i = 0; i < compound.getNumChildShapes(); ++i) visit(i);  // deeper than any tree of ours
            return;
        }
    }
}

// Where a sphere of radius r moving from `a` along `d` (box-local, a + d at the end) first touches a
// box of half extents `h`, as a fraction of the move, with the outward normal there; false when it
// misses. The sphere must not overlap the box at the start. Exact: the move is a ray against the box
// grown by r, whose faces are the box's pushed out, its edges cylinders and its corners spheres.
bool SphereIntoBox(const btVector3& a, const btVector3& d, const btVector3& h, float r, float& fraction, btVector3& normal) {
    // The box grown by r on every side holds the rounded one: a miss of it is a miss.
    float enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        const float lo = -h[i] - r, hi = h[i] + r;
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < lo || a[i] > hi) return false;
            continue;
        }
        float t0 = (lo - a[i]) / d[i], t1 = (hi - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    const btVector3 p = a + d * enter;
    int outside = 0;
    for (int i = 0; i < 3; ++i) outside += std::fabs(p[i]) > h[i] ? 1 : 0;
    if (outside <= 1) {  // on a face of the rounded box: the first touch
        fraction = enter;
        normal = btVector3(0, 0, 0);
        normal[axis] = p[axis] > 0 ? 1.0f : -1.0f;
        return true;
    }
    // Near an edge or a corner: the first root over the twelve edges' cylinders and eight corners'
    // spheres, and the three faces' slabs.
    float best = 2;
    auto consider = [&](float t) {
        if (t >= 0 && t <= 1 && t < best) best = t;
    };
    for (int i = 0; i < 3; ++i) {  // faces: the box grown by r along axis i only
        float e = 0, l = 1;
        bool hit = true;
        for (int k = 0; k < 3 && hit; ++k) {
            const float ext = h[k] + (k == i ? r : 0.0f);
            if (std::fabs(d[k]) < 1e-12f) {
                hit = a[k] >= -ext && a[k] <= ext;
                continue;
            }
            float t0 = (-ext - a[k]) / d[k], t1 = (ext - a[k]) / d[k];
            if (t0 > t1) std::swap(t0, t1);
            e = std::max(e, t0);
            l = std::min(l, t1);
            hit = e <= l;
        }
        if (hit) consider(e);
    }
    auto roots = [&](float qa, float qb, float qc, auto&& accept) {  // qa t² + 2 qb t + qc = 0
        if (qa < 1e-12f) return;
        const float disc = qb * qb - qa * qc;
        if (disc < 0) return;
        const float t = (-qb - std::sqrt(disc)) / qa;
        if (accept(t)) consider(t);
    };
    for (int k = 0; k < 3; ++k) {  // edges along axis k
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (float si : {-1.0f, 1.0f})
            for (float sj : {-1.0f, 1.0f}) {
                const float oi = a[i] - si * h[i], oj = a[j] - sj * h[j];
                roots(d[i] * d[i] + d[j] * d[j], oi * d[i] + oj * d[j], oi * oi + oj * oj - r * r,
                      [&](float t) { return std::fabs(a[k] + d[k] * t) <= h[k]; });
            }
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const btVector3 o = a - btVector3(sx * h.x(), sy * h.y(), sz * h.z());
                roots(d.length2(), o.dot(d), o.length2() - r * r, [](float) { return true; });
            }
    if (best > 1) return false;
    fraction = best;
    const btVector3 c = a + d * best;
    const btVector3 nearest(std::clamp(c.x(), -h.x(), h.x()), std::clamp(c.y(), -h.y(), h.y()), std::clamp(c.z(), -h.z(), h.z()));
    normal = c - nearest;
    normal = normal.length2() > 0 ? normal.normalized() : btVector3(0, 0, 0);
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

// A ray against one body of the bodies-only pass: boxes and compounds of boxes exactly, anything
// else through Bullet as its broadphase would have handed it over.
void RayAgainst(btCollisionObject& o, RayCallback& cb) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!SegmentMeetsBounds(cb.from, cb.to - cb.from, proxy->m_aabbMin, proxy->m_aabbMax)) return;
    if (!cb.needsCollision(proxy)) return;  // a plain box is answered there
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
        auto& compound = *static_cast<const btCompoundShape*>(shape);
        const btVector3 a = pose.invXform(cb.from), d = pose.invXform(cb.to) - a;
        ChildrenAlong(compound, a, d, [&](int i) {
            float fraction;
            btVector3 n;
            const auto* box = static_cast<const btBoxShape*>(compound.getChildShape(i));
            if (RayIntoBox(pose * compound.getChildTransform(i), box->getHalfExtentsWithMargin(), cb.from, cb.to, fraction, n))
                cb.Add(&o, i, fraction, n);
        });
        return;
    }
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    from.setOrigin(cb.from);
    to.setOrigin(cb.to);
    btCollisionWorld::rayTestSingle(from, to, &o, shape, pose, cb);
}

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
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return Add(r.m_hitCollisionObject, index, r.m_hitFraction, n, r.m_hitPointLocal);
    }

    btScalar Add(const btCollisionObject* object, int index, float fraction, const btVector3& n, const btVector3& point) {
        Collider* c = filter.Part(object, index);
        if (!c) return m_closestHitFraction;
        RaycastHit hit;
        hit.point = FromBt(point);
        hit.normal = FromBt(n.normalized());
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        if (all) {
            KeepNearestPerCollider(hits, fraction, hit);
            return m_closestHitFraction;
        }
        if (hits.empty() || fraction < hits[0].first) hits.assign(1, {fraction, hit});
        m_closestHitFraction = fraction;
        return fraction;
    }
};

// A sphere sweep against one box (or box child) of the bodies-only pass.
void SweepIntoBox(SweepCallback& cb, const btCollisionObject& o, int index, const btTransform& pose, const btBoxShape& box,
                  const btVector3& from, const btVector3& to) {
    const btVector3 a = pose.invXform(from), d = pose.invXform(to) - a;
    float fraction;
    btVector3 n;
    if (!SphereIntoBox(a, d, box.getHalfExtentsWithMargin(), cb.radius, fraction, n)) return;
    const btVector3 worldNormal = pose.getBasis() * n;
    // The touching point lies on the box, one radius from the sphere's centre.
    cb.Add(&o, index, fraction, worldNormal, from.lerp(to, fraction) - worldNormal * cb.radius);
}

void SweepAgainst(btCollisionObject& o, SweepCallback& cb, const btSphereShape& sphere, const btTransform& fromPose,
                  const btTransform& toPose) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    const btVector3 from = fromPose.getOrigin(), to = toPose.getOrigin(), grow(cb.radius, cb.radius, cb.radius);
    if (!SegmentMeetsBounds(from, to - from, proxy->m_aabbMin - grow, proxy->m_aabbMax + grow)) return;
    if (!cb.needsCollision(proxy)) return;
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        SweepIntoBox(cb, o, -1, pose, *static_cast<const btBoxShape*>(shape), from, to);
        return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && AllBoxes(*static_cast<const btCompoundShape*>(shape))) {
        auto& compound = *static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            SweepIntoBox(cb, o, i, pose * compound.getChildTransform(i), *static_cast<const btBoxShape*>(compound.getChildShape(i)),
                         from, to);
        return;
    }
    btCollisionWorld::objectQuerySingle(&sphere, fromPose, toPose, &o, shape, pose, cb, 0);
}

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

// Gathers the child indices of the leaves a tree query meets.
struct ChildIndices : btDbvt::ICollide {
    std::vector<int>& out;
    explicit ChildIndices(std::vector<int>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf->dataAsInt); }
};

// The children of a compound whose bounds meet a sphere's (compound-local centre), ascending.
void ChildrenNear(const btCompoundShape& compound, const btVector3& center, float radius, btNodeStack& stack, std::vector<int>& out) {
    out.clear();
    const btDbvt* tree = compound.getDynamicAabbTree();
    if (!tree || !tree->m_root) {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) out.push_back(i);
        return;
    }
    const btVector3 grow(radius, radius, radius);
    const ATTRIBUTE_ALIGNED16(btDbvtVolume) probe = btDbvtVolume::FromMM(center - grow, center + grow);
    ChildIndices collect(out);
    tree->collideTVNoStackAlloc(tree->m_root, probe, stack, collect);
    std::sort(out.begin(), out.end());
}

// The objects whose bounds meet the sphere's: boxes and spheres (and bodies made only of them) are
// tested here, anything else by Bullet against the probe.
struct OverlapGather : btBroadphaseAabbCallback {
    std::vector<int> near;  // these two kept to spare allocations per compound
    btNodeStack stack;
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
                // Only the children whose bounds meet the sphere's, in their own order.
                ChildrenNear(*compound, pose.invXform(center), radius, stack, near);
                for (int i : near)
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
    if (const auto* bodies = impl_->BodiesOnly(cb.filter.mask, cb.filter.triggers))
        for (btCollisionObject* o : *bodies) RayAgainst(*o, cb);
    else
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
    if (const auto* bodies = impl_->BodiesOnly(cb.filter.mask, cb.filter.triggers))
        for (btCollisionObject* o : *bodies) SweepAgainst(*o, cb, sphere, from, to);
    else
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
