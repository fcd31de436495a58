/*
 * Moves a vertical scroll position by drags, direction presses and requests to show a rectangle,
 * and draws the bar. Every move here goes through set_scrollPosition, which clamps it and raises
 * onScrolled only on a real change.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

void ScrollView::set_scrollPosition(float units) {
    const float p = Clamp(units, 0.0f, std::max(maxScroll_, 0.0f));
    if (p == position_) return;
    position_ = p;
    onScrolled.Invoke(p);
}

void ScrollView::ScrollIntoView(const UiRect& r) {
    // r is in the content's frame with the scroll applied: relative to the viewport's top.
    if (r.y < 0) ScrollBy(r.y);
    else if (r.bottom() > viewport_) ScrollBy(std::min(r.bottom() - viewport_, r.y));
}

bool ScrollView::CanFocus() const { return IsInteractable() && !hasFocusableChildren_; }

void ScrollView::OnPointerPress(const PointerEvent& e) {
    dragging_ = true;
    dragStartPosition_ = position_;
    dragStartY_ = e.pressPosition.y;
}

void ScrollView::OnPointerDrag(const PointerEvent& e) {
    if (!dragging_) return;
    RectTransform* rt = rectTransform();
    const float scale = rt ? rt->canvasScale() : 1.0f;
    // Measured from the press, not the last event, and divided by the scale to get canvas units:
    // from 100, a drag 60 pixels up at scale 2 gives 130.
    set_scrollPosition(dragStartPosition_ - (e.position.y - dragStartY_) / scale);
}

bool ScrollView::OnNavigate(NavDirection d) {
    if (d != NavDirection::Up && d != NavDirection::Down) return false;
    const float before = position_;
    ScrollBy(d == NavDirection::Down ? keyStep : -keyStep);
    return position_ != before;  // at an end the focus moves on
}

void ScrollView::PaintOver(PaintContext& ctx) {
    if (maxScroll_ <= 0 || contentHeight_ <= 0) return;
    const float bw = std::max(barWidth * ctx.scale, 2.0f);
    const float track = ctx.rect.h - 2 * bw;
    // The bar's share of the track is the visible share of the content, but at least four bar
    // widths so that it stays visible in long content.
    const float h = std::max(track * viewport_ / contentHeight_, bw * 4);
    const float y = ctx.rect.y + bw + (track - h) * normalizedPosition();
    ctx.painter.FillRect({ctx.rect.right() - bw * 2, y, bw, h}, ctx.focused ? Color{0.62f, 0.84f, 1, 0.9f} : barColor, bw * 0.5f);
}

}  // namespace Kestrel::Engine
