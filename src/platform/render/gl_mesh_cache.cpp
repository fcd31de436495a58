/*
 * Keeps GL copies of meshes and textures, made on first request and looked up by the object's
 * address. Each entry also holds a non-owning reference to its object, which shows when that
 * address has passed to a new one. A mesh is uploaded again when its version changes, a texture
 * only when its owner has gone. Rejected data leaves a message in the caller's error string and
 * yields null or 0. The GL context must be current for every call, the destructor included.
 */
#include "platform/render/gl_mesh_cache.h"

#include <epoxy/gl.h>

#include <cstring>

namespace Kestrel::Engine {
namespace {

// Interleaved: position, normal (floats), colour (bytes), uv (floats): 36 bytes a vertex.
struct Vertex {
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float uv[2];
};
// 12 + 12 + 4 + 8 bytes with no padding: the staging bytes go to GL as they are, with this size as
// the stride.
static_assert(sizeof(Vertex) == 36);

// Rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the cast within a byte's
// range.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

// Returns an empty string when the mesh can be uploaded. Colours and uvs may be absent, but if
// present they need one entry per position, because Upload indexes them by vertex. An index past
// the end would make the GPU read outside the vertex buffer.
std::string Check(const Mesh& m) {
    const std::size_t n = m.positions.size();
    if (m.indices.size() % 3 != 0) return "index count " + std::to_string(m.indices.size()) + " is not a multiple of 3";
    if (m.normals.size() != n) return std::to_string(m.normals.size()) + " normals for " + std::to_string(n) + " positions";
    if (!m.colors.empty() && m.colors.size() != n) return std::to_string(m.colors.size()) + " colours for " + std::to_string(n) + " positions";
    if (!m.uvs.empty() && m.uvs.size() != n) return std::to_string(m.uvs.size()) + " uvs for " + std::to_string(n) + " positions";
    for (std::uint32_t i : m.indices)
        if (i >= n) return "index " + std::to_string(i) + " is past the " + std::to_string(n) + " positions";
    return {};
}

// Zeroing the names makes a second call harmless and lets Upload see that new objects are needed.
void DeleteMesh(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    g.vao = g.vbo = g.ebo = 0;
}

}  // namespace

GLMeshCache::~GLMeshCache() {
    for (auto& [key, g] : meshes_) DeleteMesh(g);
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
}

const GpuMesh* GLMeshCache::Get(const std::shared_ptr<Mesh>& mesh, std::string& error) {
    // Creates an empty entry the first time a mesh is seen.
    GpuMesh& g = meshes_[mesh.get()];
    if (g.version != 0 && g.owner.expired()) {  // an old mesh's address, now someone else's
        DeleteMesh(g);
        g = GpuMesh{};
    }
    if (g.version != mesh->version()) {
        g.owner = mesh;
        // Recorded whether or not the upload succeeds, so a rejected mesh is not checked again,
        // nor its error repeated, until its version changes.
        g.version = mesh->version();
        mesh->EnsureData();
        Upload(*mesh, g, error);
        // The driver holds its own copy now; one made on demand can be made again.
        if (g.valid) mesh->ReleaseData();
    }
    return g.valid ? &g : nullptr;
}

void GLMeshCache::Upload(const Mesh& m, GpuMesh& g, std::string& error) {
    // Buffers from an earlier good version stay allocated here, and the next valid upload reuses
    // them.
    if (std::string problem = Check(m); !problem.empty()) {
        error = "mesh not drawn: " + problem;
        g.valid = false;
        return;
    }
    const std::size_t n = m.positions.size();
    staging_.resize(n * sizeof(Vertex));
    auto* out = reinterpret_cast<Vertex*>(staging_.data());
    for (std::size_t i = 0; i < n; ++i) {
        Vertex& v = out[i];
        // Opaque white and zero uvs stand in for missing arrays, so one vertex layout serves every
        // mesh.
        v = {{m.positions[i].x, m.positions[i].y, m.positions[i].z},
             {m.normals[i].x, m.normals[i].y, m.normals[i].z},
             {255, 255, 255, 255},
             {0, 0}};
        if (!m.colors.empty()) {
            const Color& c = m.colors[i];
            v.color[0] = ToByte(c.r), v.color[1] = ToByte(c.g), v.color[2] = ToByte(c.b), v.color[3] = ToByte(c.a);
        }
        if (!m.uvs.empty()) v.uv[0] = m.uvs[i].x, v.uv[1] = m.uvs[i].y;
    }
    const GLenum usage = m.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The vertex array remembers the attribute pointers and the index buffer, so this setup is
    // done once. The GL_ARRAY_BUFFER binding is not part of it, which is why the other branch
    // binds that again.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        // Normalised: a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    // Re-specifying the whole store lets the driver hand a fresh one to a mesh still in flight.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size()), staging_.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), usage);
    // Unbound so that a later index buffer binding elsewhere does not replace the one stored in
    // this vertex array.
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(m.indices.size());
    // A mesh with no indices passes Check but is not drawable: Get returns null for it without
    // setting an error.
    g.valid = g.indexCount > 0;
}

unsigned GLMeshCache::Texture(const std::shared_ptr<Engine::Texture>& texture, std::string& error) {
    GpuTexture& t = textures_[texture.get()];
    // A rejected texture is cached too, with id 0, so its error is reported once. Changes to a
    // living texture's pixels or settings are not picked up.
    if (t.checked && !t.owner.expired()) return t.id;
    if (t.id) glDeleteTextures(1, &t.id);
    t = GpuTexture{};
    t.owner = texture;
    t.checked = true;
    const Engine::Texture& tx = *texture;
    // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, more than an int holds.
    if (tx.width <= 0 || tx.height <= 0 ||
        tx.rgba.size() != static_cast<std::size_t>(tx.width) * static_cast<std::size_t>(tx.height) * 4) {
        error = "texture not used: " + std::to_string(tx.rgba.size()) + " bytes for " + std::to_string(tx.width) + "x" +
                std::to_string(tx.height) + " RGBA";
        return 0;
    }
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tx.width, tx.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tx.rgba.data());
    const GLint wrap = tx.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (tx.mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // Must be set explicitly: GL's default minifying filter expects mipmaps, and without them
        // the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t.id;
}

// Frees the GL objects of meshes and textures that no longer exist; until then, or until their
// address is reused, they stay allocated. A pointer Get returned for such a mesh is invalid
// afterwards. Erasing yields the next iterator, so the loops advance only past entries they keep.
void GLMeshCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            DeleteMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Kestrel::Engine
