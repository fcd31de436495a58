// Collects flat-shaded triangles for one Engine::Mesh. Every face is given with the side it faces
// (`outward`), so callers never think about winding: the builder orders each triangle so that
// Cross(b - a, c - a) points outward, which is also the normal it stores.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/mesh.h"

namespace Kestrel::Content {

class MeshBuilder {
public:
    // Vertex colour of the faces that follow (multiplies the material colour); white by default.
    void SetColor(Engine::Color c) { color_ = c; }

    void Triangle(Engine::Vec3 a, Engine::Vec3 b, Engine::Vec3 c, Engine::Vec3 outward);
    // a, b, c, d in order around the quad (either way round).
    void Quad(Engine::Vec3 a, Engine::Vec3 b, Engine::Vec3 c, Engine::Vec3 d, Engine::Vec3 outward);
    // A quad of a line (a road marking) whose ends run across it from a to b and from c to d:
    // each vertex's uv holds its offset (x, z) from the line's middle, which a thin-line
    // material widens to a pixel far away (see Material::thinLines). Only line quads carry uvs;
    // other faces get zero ones.
    void LineQuad(Engine::Vec3 a, Engine::Vec3 b, Engine::Vec3 c, Engine::Vec3 d, Engine::Vec3 outward);
    // A planar loop, convex or not, facing `outward`.
    void Polygon(const std::vector<Engine::Vec3>& loop, Engine::Vec3 outward);
    // A box of `size` centred on `center`, turned by `rotation`; `bottom` false leaves out the face
    // nobody sees (a box standing on something).
    void Box(Engine::Vec3 center, Engine::Vec3 size, Engine::Quat rotation = Engine::Quat::Identity(),
             bool bottom = true);
    // A side profile (z, y as Vec2 x, y) extruded across x from -halfWidth to +halfWidth:
    // both caps and the band around.
    void ExtrudeAcrossX(const std::vector<Engine::Vec2>& profile, float halfWidth, Engine::Vec3 offset = {});
    // A closed cylinder about the x axis (a wheel): `sides` facets, centred on `center`.
    void CylinderX(Engine::Vec3 center, float radius, float halfWidth, int sides, bool caps = true);
    // Appends another builder's faces, moved by `offset`.
    void Append(const MeshBuilder& other, Engine::Vec3 offset = {});

    std::size_t triangleCount() const { return indices_.size() / 3; }
    bool empty() const { return indices_.empty(); }
    // The mesh; without colours when every face was white.
    std::shared_ptr<Engine::Mesh> Build() const;
    // The same into `mesh`, the builder's storage moved rather than copied; the builder is left empty.
    void MoveInto(Engine::Mesh& mesh);

private:
    std::uint32_t Vertex(Engine::Vec3 p, Engine::Vec3 n, Engine::Vec2 uv = {});

    std::vector<Engine::Vec3> positions_, normals_;
    std::vector<Engine::Vec2> uvs_;
    bool lines_ = false;  // uvs hold line offsets
    std::vector<Engine::Color> colors_;
    std::vector<std::uint32_t> indices_;
    Engine::Color color_{1, 1, 1, 1};
    bool coloured_ = false;
};

}  // namespace Kestrel::Content
