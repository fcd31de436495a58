/*
 * Maps pointer positions and direction presses to a value, and the value back to a knob position.
 * Travel gives both ValueAt and Paint the same pixel span, so the knob is drawn where a press
 * would put it. Changes from input go through set_value, which constrains them and notifies only
 * when the value differs.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

float Slider::Constrain(float v) const {
    // The limits may be given in either order; NaN and infinities become the lower one.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::set_value(float v) {
    v = Constrain(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const { return maxValue != minValue ? Clamp01((value_ - minValue) / (maxValue - minValue)) : 0.0f; }

void Slider::Travel(UiRect rect, float scale, float& left, float& right) const {
    // Insets both ends by the knob's radius so the knob stays inside the rectangle. If too little
    // width is left, the span collapses to a point and ValueAt returns minValue.
    const float r = std::min(knobRadius * scale, rect.h * 0.5f);
    left = rect.x + r;
    right = std::max(rect.right() - r, left);
}

float Slider::ValueAt(UiRect rect, float scale, float x) const {
    float l = 0, r = 0;
    Travel(rect, scale, l, r);
    // With a span from 116 to 316, a pointer at 216 gives t = 0.5, and one beyond either end gives
    // that end's value.
    const float t = r > l ? Clamp01((x - l) / (r - l)) : 0.0f;
    return minValue + (maxValue - minValue) * t;
}

void Slider::OnPointerPress(const PointerEvent& e) {
    dragging_ = true;
    if (RectTransform* rt = rectTransform()) set_value(ValueAt(rt->pixelRect(), rt->canvasScale(), e.position.x));
}

void Slider::OnPointerDrag(const PointerEvent& e) {
    if (!dragging_ || !IsInteractable()) return;
    if (RectTransform* rt = rectTransform()) set_value(ValueAt(rt->pixelRect(), rt->canvasScale(), e.position.x));
}

bool Slider::OnNavigate(NavDirection d) {
    if (d != NavDirection::Left && d != NavDirection::Right) return false;
    float step = (maxValue - minValue) * keyStep;
    // Without the minimum of 1 a small range would never move: 0 to 8 at a keyStep of 0.05 gives
    // 0.4, which rounds to 0.
    if (wholeNumbers) step = std::max(std::round(step), 1.0f) * (maxValue >= minValue ? 1.0f : -1.0f);
    set_value(value_ + (d == NavDirection::Right ? step : -step));
    // Left and right count as used even when the value is already at its limit.
    return true;
}

void Slider::Paint(PaintContext& ctx) {
    UiPainter& p = ctx.painter;
    float l = 0, r = 0;
    Travel(ctx.rect, ctx.scale, l, r);
    const float cy = ctx.rect.y + ctx.rect.h * 0.5f;
    const float th = std::max(trackHeight * ctx.scale, 2.0f);
    const float knobX = l + (r - l) * normalizedValue();
    p.FillRect({l, cy - th * 0.5f, r - l, th}, trackColor, th * 0.5f);
    p.FillRect({l, cy - th * 0.5f, knobX - l, th}, fillColor, th * 0.5f);
    const float kr = std::min(knobRadius * ctx.scale, ctx.rect.h * 0.5f);
    p.FillCircle({knobX, cy}, kr, ctx.focused || dragging_ ? focusedKnobColor : knobColor);
}

}  // namespace Kestrel::Engine
