#include "platform/render/gl_render_target.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Kestrel::Engine {
namespace {

void Attach(unsigned fbo, unsigned color, unsigned depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("render target incomplete (framebuffer status check failed)");
}

}  // namespace

GLRenderTarget::~GLRenderTarget() { Release(); }

void GLRenderTarget::Release() {
    const unsigned fbos[] = {resolveFbo_, msFbo_};
    const unsigned rbs[] = {resolveColor_, resolveDepth_, msColor_, msDepth_};
    for (unsigned f : fbos) if (f) glDeleteFramebuffers(1, &f);
    for (unsigned r : rbs) if (r) glDeleteRenderbuffers(1, &r);
    resolveFbo_ = resolveColor_ = resolveDepth_ = msFbo_ = msColor_ = msDepth_ = 0;
    samples_ = 0;
}

void GLRenderTarget::Begin(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    samples = std::max(samples, 0);
    if (width != width_ || height != height_ || samples != requested_) {
        Release();
        width_ = width, height_ = height, requested_ = samples;
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        if (samples > 0) {
            GLint maxSamples = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            const int asked = std::min(samples, static_cast<int>(maxSamples));
            if (asked > 0) {
                glGenFramebuffers(1, &msFbo_);
                glGenRenderbuffers(1, &msColor_);
                glGenRenderbuffers(1, &msDepth_);
                glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_RGBA8, width, height);
                GLint granted = 0;
                glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
                glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_DEPTH_COMPONENT24, width, height);
                Attach(msFbo_, msColor_, msDepth_);
                samples_ = static_cast<int>(granted);
            }
        }
        // Only the scene tests depth, and the resolve takes colour alone: a depth buffer here is
        // needed only where there is no multisampled one (a frame's worth of memory otherwise).
        if (!msFbo_) {
            glGenRenderbuffers(1, &resolveDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        }
        Attach(resolveFbo_, resolveColor_, resolveDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
}

void GLRenderTarget::Resolve() {
    if (!msFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
}

void GLRenderTarget::BindResolved() {
    if (!resolveFbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glViewport(0, 0, width_, height_);
}

std::vector<std::uint8_t> GLRenderTarget::ReadPixels() const {
    if (!resolveFbo_) return {};
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run from the bottom.
    std::vector<std::uint8_t> swap(row);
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
    if (!resolveFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLenum filter = (width == width_ && height == height_) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace Kestrel::Engine
