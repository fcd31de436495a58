/*
 * Gathers faces into parallel vertex arrays and an index list, then copies or moves them into a
 * mesh. Triangle, Quad and LineQuad are the only ones that create vertices, through Vertex, which
 * keeps one position, normal, uv and colour for each; the larger shapes are cut down to them.
 * Faces never share vertices, which keeps the shading flat. The colour and line flags decide
 * whether those arrays reach the mesh at all.
 */
#include "content/look/mesh_builder.h"

#include <cmath>
#include <numeric>
#include <algorithm>
#include <utility>

namespace Kestrel::Content {

using Engine::Vec2;
using Engine::Vec3;

namespace {

// Twice the signed area of a, b, c: positive when they turn counter-clockwise.
float Cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Needs a counter-clockwise triangle; points on its border count as inside.
bool Inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

}  // namespace

std::uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n, Engine::Vec2 uv) {
    positions_.push_back(p);
    normals_.push_back(n);
    uvs_.push_back(uv);
    colors_.push_back(color_);
    // One face that is not white is enough for the whole colour array to be kept.
    if (!(color_ == Engine::Color{1, 1, 1, 1})) coloured_ = true;
    return static_cast<std::uint32_t>(positions_.size() - 1);
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    Vec3 n = Cross(b - a, c - a);
    // The cross product's length is twice the area, so this drops triangles below about 5e-7
    // square metres, whose normal would be unreliable.
    if (n.LengthSquared() < 1e-12f) return;  // degenerate: nothing to see
    // Exchanging two corners reverses the cross product, so the negated normal still matches the
    // winding.
    if (Dot(n, outward) < 0) std::swap(b, c), n = -n;
    n = n.Normalized();
    const std::uint32_t i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n);
    indices_.insert(indices_.end(), {i, j, k});
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    // Slightly twisted quads (a deck between two blended sections) get the diagonals' normal.
    Vec3 n = Cross(c - a, d - b);
    // Parallel diagonals give no normal, as when the quad has collapsed to a line. Each half is
    // then tried alone, and Triangle drops the empty ones.
    if (n.LengthSquared() < 1e-12f) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
        return;
    }
    // Exchanging b and d walks the loop the other way and keeps a-c as the diagonal it is split
    // along.
    if (Dot(n, outward) < 0) std::swap(b, d), n = -n;
    n = n.Normalized();
    const std::uint32_t i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n), l = Vertex(d, n);
    indices_.insert(indices_.end(), {i, j, k, i, k, l});
}

void MeshBuilder::LineQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    Vec3 n = Cross(c - a, d - b);
    if (n.LengthSquared() < 1e-12f) return;  // a line of no width
    n = n.Normalized();
    if (Dot(n, outward) < 0) n = -n;
    const Vec3 m0 = (a + b) * 0.5f, m1 = (c + d) * 0.5f;
    auto offset = [](Vec3 p, Vec3 middle) { return Engine::Vec2{p.x - middle.x, p.z - middle.z}; };
    std::uint32_t i = Vertex(a, n, offset(a, m0)), j = Vertex(b, n, offset(b, m0));
    std::uint32_t k = Vertex(c, n, offset(c, m1)), l = Vertex(d, n, offset(d, m1));
    // Only the indices change places here. Exchanging the points, as Quad does, would break the
    // pairs a-b and c-d that the offsets are measured in.
    if (Dot(Cross(b - a, c - a), n) < 0) std::swap(j, l);
    indices_.insert(indices_.end(), {i, j, k, i, k, l});
    lines_ = true;
}

void MeshBuilder::Polygon(const std::vector<Vec3>& loop, Vec3 outward) {
    if (loop.size() < 3) return;
    const Vec3 w = outward.Normalized();
    // Up is no use as a helper when the face itself points nearly up or down: the cross product
    // would shrink toward zero.
    const Vec3 u = (std::fabs(w.y) < 0.9f ? Cross(Vec3::Up(), w) : Cross(Vec3::Right(), w)).Normalized();
    const Vec3 v = Cross(w, u);
    std::vector<Vec2> p;
    for (const Vec3& q : loop) p.push_back({Dot(q, u), Dot(q, v)});
    // Shoelace sum over the flattened loop; only its sign is used, to tell which way the loop
    // runs.
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    std::vector<std::size_t> left(p.size());
    std::iota(left.begin(), left.end(), 0);
    // The corner and inside tests below expect a counter-clockwise loop.
    if (area < 0) std::reverse(left.begin(), left.end());
    // Ear clipping: fine for the few dozen corners of a car's side.
    std::size_t guard = 0;
    while (left.size() > 3 && guard++ < 4 * loop.size() * loop.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const std::size_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
            // A reflex or straight corner cannot be an ear.
            if (Cross2(p[ia], p[ib], p[ic]) <= 0) continue;
            bool ear = true;
            for (std::size_t j : left)
                if (j != ia && j != ib && j != ic && Inside(p[j], p[ia], p[ib], p[ic])) { ear = false; break; }
            if (!ear) continue;
            // Cuts with the original 3D points; the flattened ones serve only for the tests. A
            // loop of n corners gives n - 2 triangles, so 5 corners give 3.
            Triangle(loop[ia], loop[ib], loop[ic], outward);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The neighbours have changed, so the search starts again from the first corner.
            break;
        }
        if (!clipped) break;  // self-intersecting input: draw what could be cut
    }
    if (left.size() == 3) Triangle(loop[left[0]], loop[left[1]], loop[left[2]], outward);
}

void MeshBuilder::Box(Vec3 center, Vec3 size, Engine::Quat rotation, bool bottom) {
    const Vec3 h = size * 0.5f;
    // Takes signs, not lengths: P(1, -1, 1) is the right, bottom, front corner.
    const auto P = [&](float x, float y, float z) { return center + rotation * Vec3{x * h.x, y * h.y, z * h.z}; };
    const Vec3 r = rotation.Right(), up = rotation.Up(), f = rotation.Forward();
    Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), r);
    Quad(P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1), -r);
    Quad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), up);
    if (bottom) Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), -up);
    Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), f);
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), -f);
}

void MeshBuilder::ExtrudeAcrossX(const std::vector<Vec2>& profile, float halfWidth, Vec3 offset) {
    if (profile.size() < 3) return;
    std::vector<Vec3> right, left;
    for (const Vec2& q : profile) {
        right.push_back(offset + Vec3{halfWidth, q.y, q.x});
        left.push_back(offset + Vec3{-halfWidth, q.y, q.x});
    }
    Polygon(right, Vec3::Right());
    Polygon(left, -Vec3::Right());
    float area = 0;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const Vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float turn = area > 0 ? 1.0f : -1.0f;  // outward is right of the edge on a CCW loop
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // Wraps round to close the loop, so the profile need not repeat its first point.
        const std::size_t j = (i + 1) % profile.size();
        const Vec2 d{profile[j].x - profile[i].x, profile[j].y - profile[i].y};
        // Taken from the edge itself and not from the shape's middle, so the hollow of a wheel
        // arch faces the right way too. On a counter-clockwise loop a bottom edge toward +z has d
        // = (1, 0) and faces down.
        const Vec3 out{0, -d.x * turn, d.y * turn};  // (z, y) edge normal lifted into 3D
        Quad(left[i], right[i], right[j], left[j], out);
    }
}

void MeshBuilder::CylinderX(Vec3 center, float radius, float halfWidth, int sides, bool caps) {
    std::vector<Vec3> outer, inner;
    for (int i = 0; i < sides; ++i) {
        // The half step puts a flat facet at the top, and at the bottom too when `sides` is even.
        // With 12 sides the wheel then reaches only 0.966 of its radius below the centre.
        const float a = 2 * Engine::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        const Vec3 rim{0, radius * std::cos(a), radius * std::sin(a)};
        outer.push_back(center + rim + Vec3{halfWidth, 0, 0});
        inner.push_back(center + rim - Vec3{halfWidth, 0, 0});
    }
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        const Vec3 mid = (outer[i] + outer[j]) * 0.5f - center;
        Quad(inner[i], outer[i], outer[j], inner[j], Vec3{0, mid.y, mid.z});
    }
    if (caps) {
        Polygon(outer, Vec3::Right());
        Polygon(inner, -Vec3::Right());
    }
}

// `other` must be a different builder, since its arrays are read while these grow.
void MeshBuilder::Append(const MeshBuilder& other, Vec3 offset) {
    // Taken before the positions are added: with 4 vertices here, the other's index 0 becomes 4.
    const auto base = static_cast<std::uint32_t>(positions_.size());
    for (const Vec3& p : other.positions_) positions_.push_back(p + offset);
    normals_.insert(normals_.end(), other.normals_.begin(), other.normals_.end());
    uvs_.insert(uvs_.end(), other.uvs_.begin(), other.uvs_.end());
    lines_ = lines_ || other.lines_;
    colors_.insert(colors_.end(), other.colors_.begin(), other.colors_.end());
    for (std::uint32_t i : other.indices_) indices_.push_back(base + i);
    coloured_ = coloured_ || other.coloured_;
}

std::shared_ptr<Engine::Mesh> MeshBuilder::Build() const {
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->positions = positions_;
    mesh->normals = normals_;
    if (coloured_) mesh->colors = colors_;
    if (lines_) mesh->uvs = uvs_;
    mesh->indices = indices_;
    return mesh;
}

void MeshBuilder::MoveInto(Engine::Mesh& mesh) {
    mesh.positions = std::move(positions_);
    mesh.normals = std::move(normals_);
    // Without colours or lines the mesh keeps what it already held in those arrays, so it should
    // arrive empty.
    if (coloured_) mesh.colors = std::move(colors_);
    if (lines_) mesh.uvs = std::move(uvs_);
    mesh.indices = std::move(indices_);
    *this = MeshBuilder();
}

}  // namespace Kestrel::Content
