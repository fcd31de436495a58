// Where a frame is drawn: an own colour + depth framebuffer, then the frame as shown (a window's
// default framebuffer may claim samples and not anti-alias on software GL, so the renderer never
// relies on it). Three shapes:
//   - plain: one colour + depth framebuffer, drawn into and shown;
//   - multisampled: the scene drawn into a multisampled one, resolved into a plain colour buffer;
//   - post-processed: the scene drawn into a colour texture + depth, which a full-screen pass
//     (the renderer's edge smoothing) draws into the plain colour buffer shown.
// The resolved frame is what is read back and shown. It may be a framebuffer given from outside
// (a window's): then the target keeps no colour buffer of its own for it, one full frame less.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Kestrel::Engine {

class GLRenderTarget {
public:
    GLRenderTarget() = default;
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    // (Re)creates the buffers when the size, sample count or shape changed and binds the one to
    // draw the scene into. `samples` 0 is no multisampling (the driver may give more than
    // asked); `postProcess` draws the scene into sceneTexture() instead, samples ignored.
    void Begin(int width, int height, int samples, bool postProcess = false);
    // From the next Begin on, the frame is resolved straight into `framebuffer` (0: the window's),
    // which must be the size given to Begin; nullopt: into a buffer of the target's own. The
    // multisampled shape keeps its own: a resolve may need both formats to be the same.
    void SetOutput(std::optional<unsigned> framebuffer) { outputWanted_ = framebuffer; }
    // Resolves the multisampled buffer into the plain one, or copies the post-processed shape's
    // scene into it (the renderer's pass then redraws the pixels on edges), and binds it;
    // nothing to do for the plain shape.
    void Resolve();
    // Binds the resolved frame to draw over it (the overlays), viewport over all of it.
    void BindResolved();
    // The resolved frame, RGBA8, rows from the top.
    std::vector<std::uint8_t> ReadPixels() const;
    // Copies the resolved frame into `framebuffer` (0: the window), scaled to its size; nothing
    // to do when it is the output and of the frame's size.
    void BlitTo(unsigned framebuffer, int width, int height) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }  // as granted; 0 without multisampling
    bool postProcess() const { return sceneTexture_ != 0; }
    unsigned sceneTexture() const { return sceneTexture_; }  // the post-processed shape's scene colour

private:
    void Release();
    bool begun() const { return requested_ >= 0; }
    unsigned resolved() const { return output_ ? *output_ : resolveFbo_; }

    int width_ = 0, height_ = 0, requested_ = -1, samples_ = 0;
    bool postRequested_ = false;
    // As set, as the buffers were made for, and in use (never by the multisampled shape).
    std::optional<unsigned> outputWanted_, outputRequested_, output_;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    unsigned sceneFbo_ = 0, sceneTexture_ = 0, sceneDepth_ = 0;
};

}  // namespace Kestrel::Engine
