/*
 * Draws the interface's triangles over whatever framebuffer is bound, with one shader program, one
 * vertex array and two buffers that grow as needed. The constructor builds the program and records
 * the vertex layout. Draw saves the GL state it will change, streams the vertices and indices, and
 * walks the commands in order, each with its own scissor rectangle and texture. Upload keeps GL
 * copies of the textures between frames, and Draw drops those that have gone unused too long. The
 * context the pass was made in must be current for every call, destruction included.
 */
#include "platform/render/gl_ui_pass.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestrel::Engine {

namespace {

// Frames a texture may go unused before its GL copy is dropped: a page shown again within two
// seconds does not upload its pictures again.
constexpr std::uint64_t kTextureKeepFrames = 120;

// Positions arrive in pixels from the top left, so y is flipped on the way to clip space: on a
// 1280x720 screen (0, 0) becomes (-1, 1) and (1280, 720) becomes (1, -1). The version line is
// missing here because the constructor puts it in front.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;  // pixels
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The caller owns the shader returned. On failure it is deleted here before the throw, and the
// message carries at most 2047 characters of the driver's log.
unsigned Compile(GLenum type, const std::string& source) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("interface shader does not compile: ") + log);
    }
    return s;
}

// What Draw changes, to put back afterwards.
struct SavedState {
    GLint program = 0, vao = 0, arrayBuffer = 0, texture = 0, activeTexture = 0;
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    GLboolean blend = 0, depth = 0, cull = 0, scissor = 0, depthMask = 0;
    GLint viewport[4] = {0, 0, 0, 0}, scissorBox[4] = {0, 0, 0, 0};
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        // The array buffer binding is not part of a vertex array, so it needs saving by itself;
        // the element buffer's is, and comes back with the vertex array.
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // Texture bindings belong to a unit and Draw binds only on unit 0, so that unit's binding
        // is the one to save. The caller's active unit has to be read before this switch.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    }
    ~SavedState() {
        auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        // Unit 0 is still active from Draw, so the texture goes back where it was read; restoring
        // the active unit first would bind it to the wrong one.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBlendFuncSeparate(blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha);
        set(GL_BLEND, blend);
        set(GL_DEPTH_TEST, depth);
        set(GL_CULL_FACE, cull);
        set(GL_SCISSOR_TEST, scissor);
        glDepthMask(depthMask);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    }
};

}  // namespace

GLUiPass::GLUiPass() {
    // GLSL wants the version before anything else, and ES fragment shaders have no default
    // precision for floats, hence the longer ES prelude.
    const std::string prelude = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, prelude + kVertex), fs = 0;
    // A constructor that throws never gets its destructor run, so the vertex shader must be
    // released here.
    try {
        fs = Compile(GL_FRAGMENT_SHADER, prelude + kFragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and goes with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        glDeleteProgram(program_);
        throw std::runtime_error(std::string("interface shader program does not link: ") + log);
    }
    screenLocation_ = glGetUniformLocation(program_, "uScreen");
    textureLocation_ = glGetUniformLocation(program_, "uTexture");

    GLint boundVao = 0, boundBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding, so Draw reaches the index buffer just by binding the
    // vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    // Normalized: a byte of 255 reads as 1.0 in the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(static_cast<GLuint>(boundVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(boundBuffer));
}

GLUiPass::~GLUiPass() {
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// Returns the GL texture for t, refreshed if its version has changed, and marks it used this
// frame. A cache hit binds nothing, so the caller must bind the result itself.
unsigned GLUiPass::Upload(const UiTexture& t) {
    GpuTexture& g = textures_[t.id()];
    g.lastUsed = frame_;
    if (g.id && g.version == t.version()) return g.id;
    const bool alpha = t.format() == UiTexture::Format::Alpha8;
    if (!g.id) {
        glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (alpha) {
            // Coverage reads as white with that alpha: one shader for text, shapes and pictures.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, g.id);
    }
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // Rows are tightly packed: at the default alignment of 4, a one-byte-per-pixel row 5 pixels
    // wide would be read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    // Storage is allocated only when the size changes; a new version of the same size overwrites
    // the texels in place.
    if (g.width != t.width() || g.height != t.height()) {
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE, t.pixels().data());
        g.width = t.width();
        g.height = t.height();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), format, GL_UNSIGNED_BYTE, t.pixels().data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    g.version = t.version();
    return g.id;
}

// The frame count advances even when there is nothing to draw, so textures keep ageing, but they
// are only freed by a later call that gets past the early return.
void GLUiPass::Draw(const UiDrawData& data) {
    ++frame_;
    drawCalls_ = 0;
    if (data.empty() || data.width <= 0 || data.height <= 0) return;
    // Must come before the first state change; its destructor restores the state however Draw is
    // left, a throw included.
    SavedState saved;
    glUseProgram(program_);
    glUniform2f(screenLocation_, static_cast<float>(data.width), static_cast<float>(data.height));
    glUniform1i(textureLocation_, 0);
    glViewport(0, 0, data.width, data.height);
    glEnable(GL_BLEND);
    // Colour blends over; alpha accumulates coverage, so a read-back frame stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t vbytes = data.vertices.size() * sizeof(UiVertex), ibytes = data.indices.size() * sizeof(std::uint32_t);
    // Growing by half as much again spares reallocation on small increases: 1000 bytes allocate
    // 1500, so a later 1400 still fits.
    if (vbytes > vertexCapacity_) {
        vertexCapacity_ = vbytes * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), data.vertices.data());
    if (ibytes > indexCapacity_) {
        indexCapacity_ = ibytes * 3 / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), data.indices.data());

    glActiveTexture(GL_TEXTURE0);
    // An index into data.textures, not a GL name. The start value matches no command, since
    // indices past the end are skipped, so the first one drawn always binds.
    std::uint32_t boundTexture = ~0u;
    for (const UiDrawCommand& cmd : data.commands) {
        if (cmd.indexCount == 0 || cmd.texture >= data.textures.size() || !data.textures[cmd.texture]) continue;
        // The clip is rounded outward to whole pixels, then cut to the screen: an edge pair of
        // 10.3 and 20.2 becomes 10 and 21, so partly covered pixels are kept.
        const int x0 = std::max(0, static_cast<int>(std::floor(cmd.clip.x))), y0 = std::max(0, static_cast<int>(std::floor(cmd.clip.y)));
        const int x1 = std::min(data.width, static_cast<int>(std::ceil(cmd.clip.right())));
        const int y1 = std::min(data.height, static_cast<int>(std::ceil(cmd.clip.bottom())));
        if (x1 <= x0 || y1 <= y0) continue;
        // With a height of 720, rows 100 to 150 from the top become a scissor starting at 570, 50
        // high.
        glScissor(x0, data.height - y1, x1 - x0, y1 - y0);  // GL counts rows from the bottom
        if (cmd.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, Upload(*data.textures[cmd.texture]));
            boundTexture = cmd.texture;
        }
        // With a buffer bound, the last argument is an offset in bytes: an indexOffset of 6 starts
        // at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.indexOffset) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    // Pictures no longer shown let go of their GL copies.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 10 survives frame 130 and can go from frame 131 on.
        if (frame_ - it->second.lastUsed > kTextureKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    glBindVertexArray(0);
}

}  // namespace Kestrel::Engine
