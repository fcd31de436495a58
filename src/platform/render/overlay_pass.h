// Something drawn over the finished frame, after the 3D passes and the resolve of the samples:
// the interface goes here. The GL renderer owns its overlays and calls each last in every frame,
// in the order they were added, with the resolved frame's framebuffer bound, the viewport over the
// whole frame and depth testing, face culling and blending off. An overlay sets any other state
// it needs and restores nothing: the next frame's passes set their own.
#pragma once

namespace Kestrel::Engine {

class OverlayPass {
public:
    virtual ~OverlayPass() = default;
    // `width` x `height` pixels, origin bottom left (GL's).
    virtual void Draw(int width, int height) = 0;
};

}  // namespace Kestrel::Engine
