#include "platform/render/mesh.h"

#include <stdexcept>
#include <string>

namespace Kestrel::Engine {

void Mesh::RecalculateNormals() {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("mesh: index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    for (std::uint32_t i : indices)
        if (i >= positions.size())
            throw std::invalid_argument("mesh: index " + std::to_string(i) + " is past the " +
                                        std::to_string(positions.size()) + " positions");
    normals.assign(positions.size(), Vec3::Zero());
    // The unnormalised cross product weights each face by its area, so a sliver triangle at a
    // shared corner does not bend the normal of a large face.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        const Vec3 n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const Vec3 u = n.Normalized();
        n = u == Vec3::Zero() ? Vec3::Up() : u;  // unused or degenerate vertices still get a unit normal
    }
    MarkChanged();
}

bool Mesh::EnsureData() {
    if (positions.empty() && source) source(*this);
    return !positions.empty();
}

bool Mesh::ReleaseData() {
    if (!source || positions.empty()) return false;
    Vec3 lo, hi;
    GetBounds(lo, hi);  // kept: culling asks for them every frame
    std::vector<Vec3>().swap(positions);
    std::vector<Vec3>().swap(normals);
    std::vector<Color>().swap(colors);
    std::vector<Vec2>().swap(uvs);
    std::vector<std::uint32_t>().swap(indices);
    return true;
}

void Mesh::GetBounds(Vec3& min, Vec3& max) const {
    // Bounds are the data's: a mesh made on demand is made for them (it stays logically the same).
    if (!boundsValid_ && positions.empty() && source) const_cast<Mesh*>(this)->EnsureData();
    if (!boundsValid_) {
        if (positions.empty()) {
            min_ = max_ = Vec3::Zero();
        } else {
            min_ = max_ = positions.front();
            for (const Vec3& p : positions)
                for (int k = 0; k < 3; ++k) {
                    min_[k] = std::min(min_[k], p[k]);
                    max_[k] = std::max(max_[k], p[k]);
                }
        }
        boundsValid_ = true;
    }
    min = min_;
    max = max_;
}

}  // namespace Kestrel::Engine
