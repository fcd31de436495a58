/*
 * Owns the framebuffers a frame is drawn into and brings the finished colour to the one resolved()
 * names. Begin rebuilds them only when the size, samples, post-processing or wanted output change,
 * then binds the one to draw into. Resolve copies the colour across when the scene had a
 * framebuffer of its own, and ReadPixels and BlitTo read the result, so they belong after it. The
 * GL context must be current throughout.
 */
#include "platform/render/gl_render_target.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Kestrel::Engine {
namespace {

// Looks at whatever is bound to GL_FRAMEBUFFER, so the framebuffer under test must still be bound.
// The names are in members by the time this throws, so Release can still delete them.
void Check() {
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("render target incomplete (framebuffer status check failed)");
}

// `depth` 0: colour only (a frame that is resolved into, not drawn with depth).
void Attach(unsigned fbo, unsigned color, unsigned depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    Check();
}

// Single-sampled storage with undefined contents; the caller owns the name.
unsigned Renderbuffer(GLenum format, int width, int height) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return rb;
}

}  // namespace

GLRenderTarget::~GLRenderTarget() { Release(); }

// Zeroing the names makes a second call harmless and lets Begin tell by them which framebuffers
// exist. The output framebuffer belongs to someone else: it is forgotten here, not deleted.
void GLRenderTarget::Release() {
    const unsigned fbos[] = {resolveFbo_, msFbo_, sceneFbo_};
    const unsigned rbs[] = {resolveColor_, resolveDepth_, msColor_, msDepth_, sceneDepth_};
    for (unsigned f : fbos) if (f) glDeleteFramebuffers(1, &f);
    for (unsigned r : rbs) if (r) glDeleteRenderbuffers(1, &r);
    if (sceneTexture_) glDeleteTextures(1, &sceneTexture_);
    resolveFbo_ = resolveColor_ = resolveDepth_ = msFbo_ = msColor_ = msDepth_ = 0;
    sceneFbo_ = sceneTexture_ = sceneDepth_ = 0;
    samples_ = 0;
    output_.reset();
}

void GLRenderTarget::Begin(int width, int height, int samples, bool postProcess) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Post-processing reads a single-sampled texture, so it overrides multisampling. Doing this
    // before the comparison means a changed sample count causes no rebuild while it is on.
    samples = postProcess ? 0 : std::max(samples, 0);
    // Compared with what was asked for, not what was granted: a request for 16 samples on a driver
    // that allows 8 would otherwise rebuild on every call.
    if (width != width_ || height != height_ || samples != requested_ || postProcess != postRequested_ ||
        outputWanted_ != outputRequested_) {
        Release();
        width_ = width, height_ = height, requested_ = samples, postRequested_ = postProcess;
        outputRequested_ = outputWanted_;
        GLint maxSamples = 0;
        if (samples > 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int asked = std::min(samples, static_cast<int>(maxSamples));
        // A multisampled frame does not go straight to the output. It is resolved into a
        // framebuffer of our own, and BlitTo copies it from there.
        output_ = asked > 0 ? std::nullopt : outputWanted_;
        if (!output_) {
            // The shown frame needs depth only when the scene is drawn straight into it.
            const bool plain = asked <= 0 && !postProcess;
            glGenFramebuffers(1, &resolveFbo_);
            resolveColor_ = Renderbuffer(GL_RGBA8, width, height);
            if (plain) resolveDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, width, height);
            Attach(resolveFbo_, resolveColor_, resolveDepth_);
        }
        if (postProcess) {
            glGenTextures(1, &sceneTexture_);
            glBindTexture(GL_TEXTURE_2D, sceneTexture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps and would leave this one-level texture
            // incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glBindTexture(GL_TEXTURE_2D, 0);
            sceneDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, width, height);
            glGenFramebuffers(1, &sceneFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
            Check();
        } else if (asked > 0) {
            glGenFramebuffers(1, &msFbo_);
            glGenRenderbuffers(1, &msColor_);
            glGenRenderbuffers(1, &msDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
            // Colour and depth ask for the same count, as a complete framebuffer needs equal
            // samples. The driver may grant more than asked, so the real number is read back.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_RGBA8, width, height);
            GLint granted = 0;
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_DEPTH_COMPONENT24, width, height);
            Attach(msFbo_, msColor_, msDepth_);
            samples_ = static_cast<int>(granted);
        } else if (output_) {
            // Plain into an output without depth: drawn into one of our own, copied out by Resolve.
            glGenFramebuffers(1, &msFbo_);
            // Despite the member's name this one is single-sampled, and samples_ stays 0 from
            // Release.
            msColor_ = Renderbuffer(GL_RGBA8, width, height);
            msDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, width, height);
            Attach(msFbo_, msColor_, msDepth_);
        }
    }
    // At most one of the first two exists; with neither, the scene is drawn straight into
    // resolveFbo_. Bound on every call, rebuilt or not.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_ ? sceneFbo_ : msFbo_ ? msFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
}

void GLRenderTarget::Resolve() {
    if (!msFbo_ && !sceneFbo_) return;
    // With post-processing a plain copy: the pass then redraws only the pixels on edges.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_ ? sceneFbo_ : msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved());
    // Equal rectangles and GL_NEAREST, as a multisampled source requires in GLES. Depth is not
    // carried over.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved());
    glViewport(0, 0, width_, height_);
}

void GLRenderTarget::BindResolved() {
    if (!begun()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, resolved());
    glViewport(0, 0, width_, height_);
}

// Returns tightly packed RGBA, top row first, or nothing before Begin: 640 by 360 gives rows of
// 2560 bytes, 921600 in all. The read binding and pack alignment stay changed.
std::vector<std::uint8_t> GLRenderTarget::ReadPixels() const {
    if (!begun()) return {};
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run from the bottom.
    std::vector<std::uint8_t> swap(row);
    // With an odd height the middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return pixels;
}

void GLRenderTarget::BlitTo(unsigned framebuffer, int width, int height) const {
    if (!begun()) return;
    // The frame is already in that framebuffer at that size, so a copy would read and write the
    // same pixels; binding it is enough.
    if (output_ == framebuffer && width == width_ && height == height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Equal sizes copy pixel for pixel; only a scaled copy needs filtering.
    const GLenum filter = (width == width_ && height == height_) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace Kestrel::Engine
