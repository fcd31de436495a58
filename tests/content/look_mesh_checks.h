// Checks every drawn mesh must pass, shared by the look tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Content::LookTest {

using Engine::Vec3;

struct Aabb {
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    void Add(Vec3 p) {
        for (int i = 0; i < 3; ++i) min[i] = std::min(min[i], p[i]), max[i] = std::max(max[i], p[i]);
    }
    bool Contains(Vec3 p, float margin) const {
        for (int i = 0; i < 3; ++i)
            if (p[i] < min[i] - margin || p[i] > max[i] + margin) return false;
        return true;
    }
};

// Finite positions, unit normals, one colour per vertex or none, indices in range, and every
// triangle wound so that its cross product agrees with its stored normal.
inline void ExpectSaneMesh(const Engine::Mesh& m, const std::string& what) {
    ASSERT_FALSE(m.positions.empty()) << what;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    ASSERT_TRUE(m.colors.empty() || m.colors.size() == m.positions.size()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    for (const Vec3& p : m.positions)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
    for (const Vec3& n : m.normals) ASSERT_NEAR(n.Length(), 1.0f, 1e-3f) << what;
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.positions.size()) << what;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        ASSERT_GT(Dot(Cross(b - a, c - a), m.normals[m.indices[t]]), 0.0f) << what << " triangle " << t / 3;
    }
}

// The mesh objects under `root`: each has a renderer with a material and no collider of its own.
inline std::vector<Engine::MeshFilter*> DrawnParts(Engine::GameObject& root) {
    std::vector<Engine::MeshFilter*> parts = root.GetComponentsInChildren<Engine::MeshFilter>(true);
    for (Engine::MeshFilter* f : parts) {
        const std::string what = root.name + "/" + f->gameObject().name;
        EXPECT_TRUE(f->mesh) << what;
        if (f->mesh) f->mesh->EnsureData();  // made on demand, as the renderer asks for it
        auto* r = f->gameObject().GetComponent<Engine::MeshRenderer>();
        EXPECT_TRUE(r && r->material) << what;
        EXPECT_FALSE(f->gameObject().GetComponent<Engine::Collider>()) << what << " must not collide";
    }
    return parts;
}

// Six times the volume enclosed, positive when the faces face outward (closed meshes only).
inline float SignedVolume6(const Engine::Mesh& m) {
    float v = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        v += Dot(m.positions[m.indices[t]], Cross(m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]));
    return v;
}

inline std::size_t Triangles(Engine::GameObject& root) {
    std::size_t n = 0;
    for (Engine::MeshFilter* f : root.GetComponentsInChildren<Engine::MeshFilter>(true))
        if (f->mesh) n += f->mesh->triangleCount();
    return n;
}

// Corners of every solid box collider under `root`, in `root`'s frame.
inline Aabb SolidBoxes(Engine::GameObject& root) {
    Aabb box;
    for (auto* c : root.GetComponentsInChildren<Engine::BoxCollider>(true)) {
        if (c->isTrigger()) continue;
        const Engine::Transform& t = c->gameObject().transform();
        const Vec3 h = c->size() * 0.5f;
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
            box.Add(root.transform().InverseTransformPoint(t.TransformPoint(c->center() + corner)));
        }
    }
    return box;
}

}  // namespace Kestrel::Content::LookTest
