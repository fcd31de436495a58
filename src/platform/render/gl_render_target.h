// Where a frame is drawn: an own colour + depth framebuffer, multisampled when anti-aliasing is
// on and then resolved into a plain one (a window's default framebuffer may claim samples and
// not anti-alias on software GL, so the renderer never relies on it). The resolved frame is what
// is read back and shown.
#pragma once

#include <cstdint>
#include <vector>

namespace Kestrel::Engine {

class GLRenderTarget {
public:
    GLRenderTarget() = default;
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    // (Re)creates the buffers when the size or sample count changed and binds the one to draw
    // into. `samples` 0 is no multisampling; the driver may give more than asked.
    void Begin(int width, int height, int samples);
    // Resolves the multisampled buffer into the plain one (nothing to do without samples).
    void Resolve();
    // Binds the resolved frame to draw over it (the overlays), viewport over all of it.
    void BindResolved();
    // The resolved frame, RGBA8, rows from the top.
    std::vector<std::uint8_t> ReadPixels() const;
    // Copies the resolved frame into `framebuffer` (0: the window), scaled to its size.
    void BlitTo(unsigned framebuffer, int width, int height) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }  // as granted; 0 without multisampling

private:
    void Release();

    int width_ = 0, height_ = 0, requested_ = -1, samples_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
};

}  // namespace Kestrel::Engine
