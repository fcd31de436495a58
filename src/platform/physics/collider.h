// Colliders: the coarse collision shapes of an object. A collider on an object with a Rigidbody (or
// below one in the hierarchy) moves with that body; a collider without one is static geometry.
// Its physics layer is its object's layer. A trigger reports overlaps and pushes nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    Collider();  // out of line: the shape data is only complete in the physics sources
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool trigger);
    Vec3 center() const { return center_; }  // local offset of the shape
    void set_center(Vec3 c);
    // The body this collider belongs to, or null for static geometry.
    Rigidbody* attachedRigidbody() const;
    // Closest point of the shape's bounds to `p` (world space); used by coarse distance tests.
    Vec3 ClosestPointOnBounds(Vec3 p) const;
    // Re-reads the collider's pose now. Static colliders that were moved are also picked up by the
    // next physics step on their own; this is for queries in between, and for a collider moved
    // within its body (a body's shape is otherwise built when its colliders are enabled).
    void SyncTransform();

    // Implementation detail of the physics world: the Bullet shape, built on demand.
    struct ShapeData;
    ShapeData* shapeData() const { return shape_.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void ShapeChanged();
    virtual void BuildShape() = 0;  // fills shape_ (shape, volume); may leave it empty
    // Builds the shape if it is missing or the object's scale changed; false if there is none.
    bool EnsureShape();
    std::unique_ptr<ShapeData> shape_;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }  // full extents, metres
    void set_size(Vec3 s);
protected:
    void BuildShape() override;
private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float r);
protected:
    void BuildShape() override;
private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }  // end to end, including the caps
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void set_radius(float r);
    void set_height(float h);
    void set_direction(int axis);
protected:
    void BuildShape() override;
private:
    float radius_ = 0.5f, height_ = 2.0f;
    int direction_ = 1;
};

// A convex hull of points (dynamic or static), or a static triangle mesh (static only).
class MeshCollider : public Collider {
public:
    struct Mesh {
        std::vector<Vec3> vertices;
        std::vector<int> indices;  // triangles; unused for a convex hull
    };
    bool convex() const { return convex_; }
    void set_convex(bool convex);
    // The mesh is shared, not copied: Bullet references triangle data.
    void set_mesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    // A static mesh's open edges (those no other triangle of it shares) taken as if a flat face
    // went on past them: for road pieces that join their neighbours flush, so that a body rolls
    // over the seam between two pieces instead of catching on its edge. Off by default, since an
    // open edge is usually a real corner (a wall's top).
    bool flushOpenEdges() const { return flushOpenEdges_; }
    void set_flushOpenEdges(bool flush);
protected:
    void BuildShape() override;
private:
    bool convex_ = false;
    bool flushOpenEdges_ = false;
    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace Kestrel::Engine
