#include "presentation/skidmark.h"

#include <cmath>

#include "platform/render/mesh_renderer.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/transform.h"

namespace Kestrel {

using Engine::Vec3;

Skidmark::~Skidmark() {
    if (mesh) mesh->source = nullptr;  // the mesh may outlive the lists it is made from
}

void Skidmark::OnStart() {
    mesh = std::make_shared<Engine::Mesh>();
    mesh->dynamic = true;
    // Made from the lists only when drawn: with thousands of quads kept, copying them into the mesh
    // on every new quad cost more than the rest of a headless drive's frame.
    mesh->source = [this](Engine::Mesh& m) {
        m.positions.assign(verts.begin(), verts.end());
        m.normals.assign(normals_.begin(), normals_.end());
        m.uvs.assign(uvs.begin(), uvs.end());
        m.indices.assign(tris.begin(), tris.end());
    };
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
        normals_.erase(normals_.begin(), normals_.begin() + 4);
        // A quad's texture coordinates and triangles follow from its place in the lists alone, so
        // dropping the oldest and shifting every index down by 4 leaves them as they were before
        // the new quad: taking the new one back off gives the same lists without a pass over them.
        uvs.resize(uvs.size() - 4);
        tris.resize(tris.size() - 6);
    }

    if (!mesh) return;  // before the first frame there is no mesh to show the lists yet
    mesh->ReleaseData();  // out of date: made again from the lists when next asked for
    mesh->MarkChanged();
}

}  // namespace Kestrel
