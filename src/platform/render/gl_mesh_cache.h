// GPU copies of meshes and textures: one vertex array per mesh, uploaded when first drawn and
// again when its version moves. Entries are keyed by address and hold a weak reference, so a
// freed mesh whose address is reused is never mistaken for the new one; a sweep every few
// hundred frames deletes the buffers of meshes nobody holds any more. A mesh made on demand is
// made just before its upload and lets its CPU copy go after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace Kestrel::Engine {

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    std::uint64_t version = 0;
    bool valid = false;  // false: the data is inconsistent and the mesh is not drawn
    std::weak_ptr<const Mesh> owner;
};

class GLMeshCache {
public:
    GLMeshCache() = default;
    ~GLMeshCache();
    GLMeshCache(const GLMeshCache&) = delete;
    GLMeshCache& operator=(const GLMeshCache&) = delete;

    // The uploaded mesh, or null when its data is inconsistent; `error` then says why (once per
    // version, so a broken mesh is reported once and not every frame).
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh, std::string& error);
    // The texture's GL name, uploading it the first time; 0 when it has no pixels.
    unsigned Texture(const std::shared_ptr<Engine::Texture>& texture, std::string& error);
    // Drops the GL objects of meshes and textures that no longer exist.
    void Sweep();
    std::size_t meshCount() const { return meshes_.size(); }

private:
    struct GpuTexture {
        unsigned id = 0;
        bool checked = false;  // looked at already (a bad texture is reported once)
        std::weak_ptr<const Engine::Texture> owner;
    };
    void Upload(const Mesh& mesh, GpuMesh& gpu, std::string& error);

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Engine::Texture*, GpuTexture> textures_;
    std::vector<unsigned char> staging_;  // reused between uploads
};

}  // namespace Kestrel::Engine
