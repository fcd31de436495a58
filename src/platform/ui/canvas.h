// The root of a widget tree: the object that carries it has the widgets as its children. It maps
// canvas units (reference pixels) to the drawable: a layout made for `referenceResolution`
// scales to any screen, anchored to its edges and centre, and follows a resize at once.
#pragma once

#include <functional>

#include "platform/runtime/component.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

enum class CanvasScaleMode : std::uint8_t {
    // The whole reference area always fits: the scale is the smaller of width and height
    // ratios, so in portrait a landscape layout gets narrower units rather than leaving the screen.
    Expand,
    // Blends the width and height ratios in log space: 0 follows the width, 1 the height.
    MatchWidthOrHeight,
    // One unit is `constantScale` window points (times the drawable's pixels per point).
    ConstantPixelSize,
};

class Canvas : public Component {
public:
    // Reference pixels the layout is designed for: the HUD and the menus are laid out for a
    // 1280x720 landscape phone, the middle of the screens the game runs on.
    Vec2 referenceResolution{1280, 720};
    // Reference pixels on a screen taller than wide; zero (the default): referenceResolution there
    // too. A layout narrower in portrait (its pages placed for it, see aspect_placement.h) gets
    // larger units instead of a landscape layout squeezed into the width.
    Vec2 portraitReferenceResolution{0, 0};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;  // MatchWidthOrHeight only: halfway keeps both in proportion
    float constantScale = 1.0f;       // ConstantPixelSize only
    int sortOrder = 0;                // higher draws later, on top, and takes the pointer first
    // Called by the back action (Esc, pad B) when no back handler of a page takes it.
    std::function<void()> onBack;

    // Drawable pixels per canvas unit at the last layout.
    float scaleFactor() const { return scale_; }
    // The canvas's own rectangle in canvas units: the drawable divided by the scale.
    UiRect rect() const { return rect_; }
    // The reference resolution for a drawable of width x height pixels.
    Vec2 ReferenceFor(int width, int height) const {
        return height > width && portraitReferenceResolution.x > 0 && portraitReferenceResolution.y > 0
                   ? portraitReferenceResolution
                   : referenceResolution;
    }
    // The scale for a drawable of width x height pixels with `pixelsPerPoint` pixels per window point.
    float ComputeScale(int width, int height, float pixelsPerPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiLayer;
    float scale_ = 1;
    UiRect rect_;
    std::uint64_t order_ = 0;  // creation order, to break ties of sortOrder
};

}  // namespace Kestrel::Engine
