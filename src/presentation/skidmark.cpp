#include "presentation/skidmark.h"

#include <cmath>

#include "platform/render/mesh_renderer.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/transform.h"

namespace Kestrel {

using Engine::Vec3;

void Skidmark::OnStart() {
    mesh = std::make_shared<Engine::Mesh>();
    mesh->dynamic = true;
    if (auto* renderer = GetComponent<Engine::MeshRenderer>()) renderer->material = mark;
    meshFilter = GetComponent<Engine::MeshFilter>();
    if (meshFilter) meshFilter->mesh = mesh;
}

void Skidmark::OnFrame() {
    Engine::WheelHit hit;
    if (wheelCollider && wheelCollider->GetGroundHit(hit) &&
        std::fabs(hit.sidewaysSlip) + std::fabs(hit.forwardSlip) > slipThreshold) {
        if (prevSkidHit) AddPolygon(*prevSkidHit, hit);
        prevSkidHit = hit;
    } else {
        // The next skid starts a strip of its own instead of bridging the gap.
        prevSkidHit.reset();
    }
}

void Skidmark::AddPolygon(const Engine::WheelHit& from, const Engine::WheelHit& to) {
    const auto n = static_cast<std::int32_t>(verts.size());
    const Engine::Transform& t = transform();
    const Vec3 pF = t.InverseTransformPoint(from.point);
    const Vec3 pT = t.InverseTransformPoint(to.point);
    const Vec3 halfF = Engine::Cross(from.normal, from.forwardDir) * (width * 0.5f);
    const Vec3 halfT = Engine::Cross(to.normal, to.forwardDir) * (width * 0.5f);
    const Vec3 lift = from.normal * offset;

    verts.insert(verts.end(), {pF - halfF + lift, pF + halfF + lift, pT - halfT + lift, pT + halfT + lift});
    // u across the mark, v along it: each quad spans the texture once.
    uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    tris.insert(tris.end(), {n, n + 2, n + 1, n + 2, n + 3, n + 1});
    // Quads share no vertices, so a vertex's normal depends on its own quad alone: computing the
    // new quad's normals gives what recomputing the whole mesh would, without touching the rest.
    Engine::Mesh quad;
    quad.positions.assign(verts.end() - 4, verts.end());
    quad.indices = {0, 2, 1, 2, 3, 1};
    quad.RecalculateNormals();
    normals_.insert(normals_.end(), quad.normals.begin(), quad.normals.end());

    const bool dropped = static_cast<std::int64_t>(verts.size() / 4) > maxMark;
    if (dropped) {
        verts.erase(verts.begin(), verts.begin() + 4);
        uvs.erase(uvs.begin(), uvs.begin() + 4);
        normals_.erase(normals_.begin(), normals_.begin() + 4);
        tris.erase(tris.begin(), tris.begin() + 6);
        for (std::int32_t& i : tris) i -= 4;
    }

    if (!mesh) return;  // before the first frame there is no mesh to show the lists yet
    // The mesh held the lists as they were: the same change brings it up to date without copying
    // every mark each frame. Every quad has the same texture coordinates and triangles relative to
    // its first vertex, so dropping the oldest and adding one leaves those two lists as they are.
    const std::size_t had = verts.size() - (dropped ? 0 : 4);
    const bool inStep = mesh->version() == meshVersion_ && mesh->positions.size() == had &&
                        mesh->normals.size() == had && mesh->uvs.size() == had && mesh->indices.size() == had / 4 * 6;
    if (inStep) {
        if (dropped) {
            mesh->positions.erase(mesh->positions.begin(), mesh->positions.begin() + 4);
            mesh->normals.erase(mesh->normals.begin(), mesh->normals.begin() + 4);
        } else {
            mesh->uvs.insert(mesh->uvs.end(), uvs.end() - 4, uvs.end());
            mesh->indices.insert(mesh->indices.end(), tris.end() - 6, tris.end());
        }
        mesh->positions.insert(mesh->positions.end(), verts.end() - 4, verts.end());
        mesh->normals.insert(mesh->normals.end(), normals_.end() - 4, normals_.end());
    } else {
        mesh->positions = verts;
        mesh->uvs = uvs;
        mesh->normals = normals_;
        mesh->indices.assign(tris.begin(), tris.end());
    }
    mesh->MarkChanged();  // bounds follow; the renderer has no tangents
    meshVersion_ = mesh->version();
}

}  // namespace Kestrel
