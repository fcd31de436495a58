/*
 * Builds the Bullet shape behind each kind of collider and keeps it in step with the collider's
 * settings and its object's scale. Setters store their value and call ShapeChanged, which drops
 * the old shape and, for a collider in a world, takes it out and adds it again. EnsureShape then
 * calls the subclass's BuildShape when the shape is missing or the scale differs. Enabling and
 * disabling add the collider to the physics world and remove it.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

// Smallest extent a shape is built with: Bullet misbehaves on degenerate shapes.
constexpr float kMinExtent = 1e-4f;
// Convex hulls are shrunk by their margin, which Bullet adds back outside, so that a hull rests on
// its faces rather than a margin's width above them.
constexpr float kHullMargin = 0.02f;

// The sign is dropped and small values are raised, so a scale of (-2, 0, 1) gives (2, 0.0001, 1).
Vec3 AbsScale(const Collider& c) {
    Vec3 s = c.transform().lossyScale();
    return {std::max(std::fabs(s.x), kMinExtent), std::max(std::fabs(s.y), kMinExtent), std::max(std::fabs(s.z), kMinExtent)};
}

float MaxComponent(Vec3 v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

Collider::Collider() { SkipUpdateHooks(); }

Collider::~Collider() {
    // Runs before the members are destroyed, so the shape still exists while the world lets go of
    // it.
    if (shape_ && shape_->world) shape_->world->impl().RemoveCollider(*this);
}

void Collider::set_isTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::set_center(Vec3 c) {
    center_ = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Inside a world the recorded body is the answer, null for static geometry. Outside one, the
    // hierarchy is searched instead.
    if (shape_ && shape_->world) return shape_->body;
    return GetComponentInParent<Rigidbody>();
}

void Collider::SyncTransform() {
    if (!shape_ || !shape_->world) return;
    // A collider on a body is part of that body's shape, so the whole body is rebuilt; a static
    // one only has its own object placed.
    if (shape_->body)
        shape_->world->impl().RebuildBody(*shape_->body);
    else
        shape_->world->impl().PlaceOwnObject(*this, true);
}

// Each axis is clamped on its own, so a point inside the bounds comes back unchanged. Without a
// shape the answer is the collider's centre.
Vec3 Collider::ClosestPointOnBounds(Vec3 p) const {
    // Bounds of the shape as placed now (world axes), so it also works before the first step.
    if (!shape_ || !shape_->shape) return transform().TransformPoint(center_);
    btVector3 lo, hi;
    // The centre goes through the full transform, scale included, but the pose holds only position
    // and rotation, since the shape was built with the scale already in it.
    btTransform pose = ToBt(transform().TransformPoint(center_), transform().rotation());
    shape_->shape->getAabb(pose, lo, hi);
    return {std::clamp(p.x, lo.x(), hi.x()), std::clamp(p.y, lo.y(), hi.y()), std::clamp(p.z, lo.z(), hi.z())};
}

void Collider::OnEnable() { PhysicsWorld::Of(runtime()).impl().AddCollider(*this); }

void Collider::OnDisable() {
    if (shape_ && shape_->world) shape_->world->impl().RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (shape_ && shape_->world) {
        // Order matters: the collider leaves the world while its old shape is alive, as Bullet
        // objects refer to shapes by plain pointer. The reference is taken first so that adding it
        // again does not depend on what removal does to shape_->world.
        PhysicsWorld& world = *shape_->world;
        world.impl().RemoveCollider(*this);
        shape_->shape.reset();
        world.impl().AddCollider(*this);
    } else if (shape_) {
        shape_->shape.reset();
    }
}

bool Collider::EnsureShape() {
    if (!shape_) shape_ = std::make_unique<ShapeData>();
    Vec3 scale = AbsScale(*this);
    if (!shape_->shape || shape_->builtScale != scale) {
        // The shape goes first because it points at the triangle array and the edge map, and the
        // array in turn points into the mesh's buffers.
        shape_->shape.reset();
        shape_->triangles.reset();
        shape_->mesh.reset();
        shape_->edges.reset();
        shape_->concave = false;
        shape_->volume = 0;
        shape_->builtScale = scale;
        BuildShape();
        // Leads from a Bullet shape back to its collider.
        if (shape_->shape) shape_->shape->setUserPointer(this);
    }
    return shape_->shape != nullptr;
}

// ---------------------------------------------------------------- shapes

void BoxCollider::set_size(Vec3 s) {
    size_ = s;
    ShapeChanged();
}

void BoxCollider::BuildShape() {
    Vec3 s = Scale(size_, shape_->builtScale);
    Vec3 full{std::max(std::fabs(s.x), kMinExtent), std::max(std::fabs(s.y), kMinExtent), std::max(std::fabs(s.z), kMinExtent)};
    // Bullet keeps a box's margin inside its extents, so a box rests exactly on its faces.
    auto box = std::make_unique<btBoxShape>(ToBt(full * 0.5f));
    // At most a quarter of the thinnest side, so the margin stays below the half extent: a box 0.1
    // thick gets 0.025 instead of 0.04.
    box->setMargin(std::min({0.04f, full.x * 0.25f, full.y * 0.25f, full.z * 0.25f}));
    shape_->shape = std::move(box);
    shape_->volume = full.x * full.y * full.z;
}

void SphereCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void SphereCollider::BuildShape() {
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // 2, 3) becomes 1.5.
    float r = std::max(std::fabs(radius_) * MaxComponent(shape_->builtScale), kMinExtent);
    shape_->shape = std::make_unique<btSphereShape>(r);
    shape_->volume = 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

void CapsuleCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_height(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::set_direction(int axis) {
    if (axis < 0 || axis > 2) throw std::invalid_argument("capsule direction must be 0 (x), 1 (y) or 2 (z)");
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::BuildShape() {
    Vec3 s = shape_->builtScale;
    // The height follows the scale of the capsule's own axis, the radius the larger of the other
    // two.
    float along = direction_ == 0 ? s.x : direction_ == 1 ? s.y : s.z;
    float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::max(std::fabs(radius_) * across, kMinExtent);
    // A capsule shorter than its two caps is a sphere.
    float cylinder = std::max(std::fabs(height_) * along - 2 * r, 0.0f);
    // Bullet takes the distance between the cap centres, not the full height: radius 0.5 and
    // height 2 at unit scale pass 1.
    if (direction_ == 0)
        shape_->shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (direction_ == 1)
        shape_->shape = std::make_unique<btCapsuleShape>(r, cylinder);
    else
        shape_->shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    shape_->volume = std::numbers::pi_v<float> * r * r * (cylinder + 4.0f / 3.0f * r);
}

void MeshCollider::set_convex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

void MeshCollider::set_mesh(std::shared_ptr<const Mesh> mesh) {
    // Everything is checked before the mesh is stored, so a throw leaves the previous mesh and
    // shape in place. Null is accepted and clears the mesh.
    if (mesh) {
        const auto n = static_cast<long long>(mesh->vertices.size());
        if (mesh->indices.size() % 3 != 0)
            throw std::invalid_argument("mesh collider: index count " + std::to_string(mesh->indices.size()) +
                                        " is not a multiple of 3");
        for (int i : mesh->indices)
            if (i < 0 || i >= n)
                throw std::invalid_argument("mesh collider: index " + std::to_string(i) + " is outside the " +
                                            std::to_string(n) + " vertices");
        for (const Vec3& v : mesh->vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                throw std::invalid_argument("mesh collider: a vertex is not finite");
    }
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::set_flushOpenEdges(bool flush) {
    if (flush == flushOpenEdges_) return;
    flushOpenEdges_ = flush;
    // A hull does not read this flag; the stored value takes effect once the collider is rebuilt
    // as a triangle mesh.
    if (!convex_) ShapeChanged();
}

void MeshCollider::BuildShape() {
    // Leaving the shape empty makes EnsureShape return false.
    if (!mesh_ || mesh_->vertices.empty()) return;
    const Vec3 s = shape_->builtScale;
    if (convex_) {
        std::vector<float> coords;
        coords.reserve(mesh_->vertices.size() * 3);
        for (const Vec3& v : mesh_->vertices) {
            coords.push_back(v.x * s.x);
            coords.push_back(v.y * s.y);
            coords.push_back(v.z * s.z);
        }
        btConvexHullComputer hull;
        // The shrink is also limited to a quarter of the hull's inner radius, so a hull with inner
        // radius 0.04 loses 0.01, not 0.02. The result is the amount really taken off, negative on
        // failure, and becomes the margin so that the faces end up where the mesh has them.
        float shrink = hull.compute(coords.data(), 3 * sizeof(float), static_cast<int>(mesh_->vertices.size()), kHullMargin, 0.25f);
        auto shape = std::make_unique<btConvexHullShape>();
        if (shrink >= 0 && hull.vertices.size() > 0) {
            for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
            shape->setMargin(std::max(shrink, 0.0f));
        } else {  // flat or degenerate point sets: the raw points, margin outside
            for (std::size_t i = 0; i < coords.size(); i += 3) shape->addPoint({coords[i], coords[i + 1], coords[i + 2]}, false);
            shape->setMargin(0.0f);
        }
        // The points were added without updating the cached bounds, so this must come before
        // getAabb.
        shape->recalcLocalAabb();
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 d = hi - lo;
        // Volume of the hull's bounds, thinned by the share of a box a typical hull fills.
        shape_->volume = std::max(d.x() * d.y() * d.z() * 0.6f, 1e-9f);
        shape_->shape = std::move(shape);
        return;
    }
    if (mesh_->indices.size() < 3) return;
    // Bullet's array keeps raw pointers into the mesh, so this second reference holds the buffers
    // alive even after set_mesh has replaced mesh_.
    shape_->mesh = mesh_;
    auto* indexBase = const_cast<int*>(mesh_->indices.data());
    // Vertices are read as three floats from x onwards, one sizeof(Vec3) apart, so Vec3 must keep
    // x, y and z together in that order.
    auto* vertexBase = const_cast<float*>(&mesh_->vertices.data()->x);
    shape_->triangles = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh_->indices.size() / 3), indexBase, 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(mesh_->vertices.size()), vertexBase, static_cast<int>(sizeof(Vec3)));
    // Must precede the shape, whose constructor builds its bounds tree from the scaled vertices.
    // The shared mesh itself stays unscaled.
    shape_->triangles->setScaling(ToBt(s));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(shape_->triangles.get(), true, true);
    // Which edges are shared and at what angle: without it a body sliding over a flat mesh
    // catches the edges between triangles and is tripped.
    shape_->edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.get(), shape_->edges.get());
    if (flushOpenEdges_) {
        // One mesh part, so a triangle's key is its index. An angle of 0 is a flat neighbour.
        const int triangles = static_cast<int>(mesh_->indices.size() / 3);
        for (int t = 0; t < triangles; ++t) {
            // A triangle that shares no edge may have no entry yet. The default one has all three
            // angles at the full turn that marks an open edge.
            if (!shape_->edges->find(btHashInt(t))) shape_->edges->insert(btHashInt(t), btTriangleInfo());
            btTriangleInfo& info = *shape_->edges->find(btHashInt(t));
            // Only angles still at that mark change. In a quad of two triangles the four outer
            // edges become 0, while the diagonal keeps its computed angle.
            for (btScalar* angle : {&info.m_edgeV0V1Angle, &info.m_edgeV1V2Angle, &info.m_edgeV2V0Angle})
                if (*angle == SIMD_2_PI) *angle = 0;
        }
    }
    shape_->shape = std::move(shape);
    // Set for triangle meshes only; hulls return earlier with it false.
    shape_->concave = true;
}

}  // namespace Kestrel::Engine
