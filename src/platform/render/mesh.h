// Triangle meshes as the renderer draws them: positions, normals, optional per-vertex colours and
// texture coordinates, 32-bit indices. A mesh is shared data (many objects draw one mesh); a
// dynamic mesh (skid marks) is changed in place and says so by bumping its version, and the
// renderer uploads it again.
//
// A mesh may also be made on demand: its `source` fills the data the first time somebody needs it
// (the renderer, just before the upload, so a run that draws nothing never makes it), and once the
// data is on the GPU the CPU copy goes again, since the source can always make it once more.
//
// Winding: a triangle (a, b, c) faces the way Cross(b - a, c - a) points (the textbook formula;
// read in the game's left-handed frame that looks clockwise from the front). RecalculateNormals
// follows the same rule, and the renderer culls the faces that point away from the camera.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Mesh {
public:
    std::vector<Vec3> positions;     // local space, metres
    std::vector<Vec3> normals;       // one per position; RecalculateNormals() fills them
    std::vector<Color> colors;       // empty, or one per position (multiplies the material colour)
    std::vector<Vec2> uvs;           // empty, or one per position
    std::vector<std::uint32_t> indices;  // triangles; front faces have Cross(b - a, c - a) pointing out
    bool dynamic = false;            // changed often: kept in a buffer meant for updates
    std::function<void(Mesh&)> source;  // empty, or fills the data above on demand

    // The data, made by the source when it is not there; false when there is none to be had.
    bool EnsureData();
    // Lets the data go when a source can make it again (the bounds stay known); false otherwise.
    bool ReleaseData();

    // Call after changing the data: the renderer re-uploads a mesh whose version moved.
    void MarkChanged() { ++version_; boundsValid_ = false; }
    std::uint64_t version() const { return version_; }
    // Flat-shading friendly: normals from the triangles, averaged where vertices are shared.
    void RecalculateNormals();
    // Local axis-aligned bounds.
    void GetBounds(Vec3& min, Vec3& max) const;
    std::size_t triangleCount() const { return indices.size() / 3; }

private:
    std::uint64_t version_ = 1;
    mutable bool boundsValid_ = false;
    mutable Vec3 min_, max_;
};

// The mesh an object draws.
class MeshFilter : public Component {
public:
    MeshFilter() { SkipUpdateHooks(); }
    std::shared_ptr<Mesh> mesh;
};

}  // namespace Kestrel::Engine
