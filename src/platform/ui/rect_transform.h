// Where a widget sits: its rectangle, laid out inside its parent's rectangle, in canvas units
// (reference pixels; the canvas scales them to the drawable). Every widget's object carries one;
// the widget components on the same object (panel, text, button...) draw into its rectangle.
//
// Layout, per axis (x shown; y counts downward from the top):
//   anchor span   a0 = parent.x + parent.w * anchorMin.x,  a1 = parent.x + parent.w * anchorMax.x
//   width         w  = (a1 - a0) + sizeDelta.x     (anchors together: sizeDelta is the width)
//   pivot point   p  = a0 + (a1 - a0) * pivot.x + anchoredPosition.x
//   left edge     x  = p - w * pivot.x
// So anchors at a corner keep a widget at that corner whatever the screen, anchors at the middle
// keep it centred, and spread anchors stretch it with the parent. A layout group on the parent
// (layout_group.h) places its children itself and overrides this.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

class BackHandler;
class Canvas;
class DropShadow;
class LayoutGroup;
class Panel;
class ScrollView;
class Selectable;
class Text;
class Widget;
class WidgetAnimation;

// Common anchor presets: the point of the parent a widget keeps its place relative to.
enum class Anchor : std::uint8_t {
    TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight,
    Stretch,            // all four edges follow the parent
    StretchTop,         // full width along the top edge
    StretchBottom,      // full width along the bottom edge
    StretchHorizontal,  // full width, centred vertically
    StretchVertical,    // full height, centred horizontally
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};     // fractions of the parent (0, 0 top left; 1, 1 bottom right)
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};         // the point of this rectangle that anchoredPosition places
    Vec2 anchoredPosition{0, 0};    // canvas units from the anchor point, y down
    Vec2 sizeDelta{100, 100};       // canvas units; the size itself when the anchors coincide

    // Sets anchors and pivot to a preset (pivot at the same point of this rectangle), the offset
    // from that point and the size (for stretching axes: the amount added to the parent's extent).
    void Place(Anchor anchor, Vec2 position, Vec2 size);
    // Fills the parent, inset by the padding.
    void Fill(UiPadding inset = {});
    // Exchanges the placement of two widgets (anchors, pivot, position, size).
    static void SwapPlacement(RectTransform& a, RectTransform& b);

    // ---- results of the last layout (the layer lays out before input and before drawing)
    const UiRect& rect() const { return rect_; }            // canvas units
    const UiRect& pixelRect() const { return pixelRect_; }  // drawable pixels
    // The part of the drawable this widget may draw into: the screen cut by every scroll view
    // above it. A widget is hit only inside it.
    const UiRect& clipRect() const { return clipRect_; }
    Canvas* canvas() const { return canvas_; }
    float canvasScale() const { return scale_; }  // drawable pixels per canvas unit
    // Names from below the canvas down to this object, joined by "/" ("pausedUI/retryButton").
    std::string Path() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiLayer;
    friend class LayoutGroup;
    // The interface components of this object, sorted out once and again only when the object's
    // components change (the layer lays out every frame; this spares it the type tests).
    struct Parts {
        std::size_t count = static_cast<std::size_t>(-1);
        const Component* last = nullptr;
        std::vector<Widget*> widgets;
        Widget* named = nullptr;  // the most interactive widget: names the object's kind
        Selectable* selectable = nullptr;
        ScrollView* scroll = nullptr;
        Panel* panel = nullptr;
        Text* text = nullptr;
        LayoutGroup* group = nullptr;
        BackHandler* back = nullptr;
        WidgetAnimation* animation = nullptr;
        DropShadow* shadow = nullptr;
    };
    const Parts& parts();
    Parts parts_;
    UiRect rect_, pixelRect_, clipRect_;
    Canvas* canvas_ = nullptr;
    float scale_ = 1;
    bool placedByParent_ = false;  // this layout's rect came from a layout group
};

// The anchors, pivot and the sign of a position for a preset.
void AnchorPreset(Anchor anchor, Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot);

}  // namespace Kestrel::Engine
