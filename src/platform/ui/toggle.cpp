/*
 * Turns clicks and submits into changes of one stored flag and paints the row from it. Both go
 * through set_isOn, which stores the new value before it calls handlers, so a handler that reads
 * isOn sees the new state.
 */
#include "platform/ui/toggle.h"

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

void Toggle::set_isOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerRelease(const PointerEvent&, bool inside) {
    pressed_ = false;
    if (inside && IsInteractable()) set_isOn(!isOn_);
}

UiRect Toggle::SwitchRect(UiRect rect, float scale) const {
    // At scale 1 a row 40 pixels high gives min(34, 28) = 28, so the track is 28 by 50.4.
    const float h = std::min(switchHeight * scale, rect.h * 0.7f);
    const float w = h * 1.8f;
    return {rect.right() - switchInset * scale - w, rect.y + (rect.h - h) * 0.5f, w, h};
}

void Toggle::Paint(PaintContext& ctx) {
    UiPainter& p = ctx.painter;
    const Color row = LookFor({normalColor, hoverColor, pressedColor, focusedColor, disabledColor}, pressed_, ctx.focused);
    p.FillRect(ctx.rect, row, cornerRadius * ctx.scale);
    const UiRect track = SwitchRect(ctx.rect, ctx.scale);
    p.FillRect(track, isOn_ ? onColor : offColor, track.h * 0.5f);
    const float r = track.h * 0.5f - std::max(3 * ctx.scale, 1.5f);
    const float cx = isOn_ ? track.right() - track.h * 0.5f : track.x + track.h * 0.5f;
    p.FillCircle({cx, track.y + track.h * 0.5f}, r, knobColor);
}

}  // namespace Kestrel::Engine
