// Tyre marks of one wheel: while the wheel slips beyond a threshold, every frame adds one flat quad
// from its previous contact to its current one into a dynamic mesh, keeping the newest `maxMark`.
// The object carrying this is expected to sit still with no rotation or scale: contact points are
// stored in its local space while the widths and lift are world-space vectors.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class Skidmark : public Engine::Component {
public:
    Engine::Ref<Engine::WheelCollider> wheelCollider;  // the wheel whose contact is marked (scene data)
    float width = 0.15f;         // m across the mark: a little narrower than a sports tyre's tread
    float offset = 0.03f;        // m of lift along the normal: clear of the road in the depth test, not seen floating
    float slipThreshold = 0.1f;  // |lateral| + |longitudinal| slip to exceed; a rolling tyre sits near 0
    std::int32_t maxMark = 3000; // quads kept; the oldest go first
    std::shared_ptr<Engine::Material> mark;  // material of the marks (scene data)

    std::shared_ptr<Engine::Mesh> mesh;  // created before the first frame, owned here; made from the lists when drawn
    std::deque<Engine::Vec3> verts;      // four per quad, local space (the oldest quad leaves from the front)
    std::vector<Engine::Vec2> uvs;       // four per quad
    std::vector<std::int32_t> tris;      // six per quad
    std::optional<Engine::WheelHit> prevSkidHit;  // last frame's contact while skidding
    Engine::Ref<Engine::MeshFilter> meshFilter;   // same object

    // Appends the quad from `from`'s contact to `to`'s, drops the oldest past `maxMark` and marks
    // `mesh` changed: its data is made from the lists when somebody asks for it (EnsureData).
    void AddPolygon(const Engine::WheelHit& from, const Engine::WheelHit& to);

    ~Skidmark() override;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    std::deque<Engine::Vec3> normals_;  // four per quad, kept with `verts`
};

}  // namespace Kestrel
