// Draws the interface's UiDrawData over a frame in one batched pass: one program, one vertex and
// index buffer, a draw call per command (texture or clip change), "source over" blending with
// the destination alpha kept sensible, no depth, scissor for clip rectangles. The shaders are the
// same for desktop GL 3.3 core and GLES 3.0. Textures are uploaded when first seen and again when
// their version moves on; the glyph atlas is one-channel with a swizzle that reads it as white
// with coverage alpha, so text, shapes and pictures share one shader.
//
// Construct, draw and destroy with the same context current.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/ui/ui_draw_data.h"

namespace Kestrel::Engine {

class GLUiPass {
public:
    GLUiPass();  // compiles its program; throws std::runtime_error with the driver's log
    ~GLUiPass();
    GLUiPass(const GLUiPass&) = delete;
    GLUiPass& operator=(const GLUiPass&) = delete;

    // Draws into the bound draw framebuffer, which is data.width x data.height pixels. Leaves
    // the GL state it changed as it found it.
    void Draw(const UiDrawData& data);
    int drawCalls() const { return drawCalls_; }  // in the last Draw

private:
    struct GpuTexture {
        unsigned id = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    unsigned Upload(const UiTexture& texture);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    int screenLocation_ = -1, textureLocation_ = -1;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::uint64_t frame_ = 0;
    int drawCalls_ = 0;
};

}  // namespace Kestrel::Engine
