// A viewport that clips its content and scrolls it vertically: by the mouse wheel over it, by
// dragging (a drag that starts on a button inside becomes a scroll once it moves past a few
// pixels, and the button does not click), and by up and down while it has the focus. The
// content is one child RectTransform (usually a vertical layout group or a text with
// autoHeight) whose height decides how far it scrolls. A thin bar on the right shows where the
// view is.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Kestrel::Engine {

class ScrollView : public Selectable {
public:
    Ref<RectTransform> content;
    float wheelStep = 60;     // canvas units per wheel notch: about two lines of body text
    float keyStep = 120;      // canvas units per up or down press
    Color barColor{1, 1, 1, 0.35f};
    float barWidth = 6;       // canvas units
    UiEvent<float> onScrolled;  // the new scroll position

    // Canvas units the content is scrolled up by, 0..maxScroll().
    float scrollPosition() const { return position_; }
    void set_scrollPosition(float units);
    float maxScroll() const { return maxScroll_; }
    // 0 at the top, 1 at the bottom (0 when nothing scrolls).
    float normalizedPosition() const { return maxScroll_ > 0 ? position_ / maxScroll_ : 0.0f; }
    void ScrollBy(float units) { set_scrollPosition(position_ + units); }
    // Scrolls the least that brings a rectangle (canvas units) of the content into view.
    void ScrollIntoView(const UiRect& rect);

    // The focus rests on a scroll view only when nothing inside it can take it.
    bool CanFocus() const override;

    WidgetKind kind() const override { return WidgetKind::Scroll; }
    void Paint(PaintContext&) override {}
    void PaintOver(PaintContext& ctx) override;
    void OnPointerPress(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerRelease(const PointerEvent&, bool) override { dragging_ = false; }
    void OnPointerCancel(int) override { dragging_ = false; }
    bool OnNavigate(NavDirection d) override;

private:
    friend class UiLayer;
    float position_ = 0, maxScroll_ = 0;
    float viewport_ = 0, contentHeight_ = 0;  // canvas units, at the last layout
    float dragStartPosition_ = 0, dragStartY_ = 0;
    bool dragging_ = false;
    bool hasFocusableChildren_ = false;
};

}  // namespace Kestrel::Engine
