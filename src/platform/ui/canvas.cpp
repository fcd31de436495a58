/*
 * Works out how many pixels one canvas unit takes and registers the canvas with the UI layer while
 * it is enabled.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

float Canvas::ComputeScale(int width, int height, float pixelsPerPoint) const {
    // Sizes of at least 1 keep both ratios above zero, which log2 needs for a finite result.
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    const Vec2 reference = ReferenceFor(width, height);
    const float rw = w / std::max(reference.x, 1.0f), rh = h / std::max(reference.y, 1.0f);
    switch (scaleMode) {
        case CanvasScaleMode::Expand: return std::min(rw, rh);
        case CanvasScaleMode::MatchWidthOrHeight: {
            const float m = Clamp01(matchWidthOrHeight);
            // Blends on a log scale, so opposite ratios cancel: 2 and 0.5 at m = 0.5 give 1, not
            // 1.25.
            return std::exp2(std::log2(rw) * (1 - m) + std::log2(rh) * m);
        }
        case CanvasScaleMode::ConstantPixelSize: return std::max(constantScale, 0.01f) * std::max(pixelsPerPoint, 0.01f);
    }
    return 1;
}

void Canvas::OnEnable() { UiLayer::Of(runtime()).AddCanvas(*this); }
void Canvas::OnDisable() { UiLayer::Of(runtime()).RemoveCanvas(*this); }

}  // namespace Kestrel::Engine
