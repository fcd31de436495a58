/*
 * Keeps the set of pointers holding the button and fires press and release only when it stops or
 * starts being empty.
 */
#include "platform/ui/button.h"

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

void Button::Paint(PaintContext& ctx) {
    const Color c = LookFor({normalColor, hoverColor, pressedColor, focusedColor, disabledColor}, held(), ctx.focused);
    ctx.painter.FillRect(ctx.rect, c, cornerRadius * ctx.scale);
    // Scaling never thins the outline below one pixel: 1.5 units at scale 0.5 would be 0.75.
    if (outlineWidth > 0) ctx.painter.StrokeRect(ctx.rect, outlineColor, cornerRadius * ctx.scale, std::max(outlineWidth * ctx.scale, 1.0f));
}

void Button::OnPointerPress(const PointerEvent& e) {
    const bool first = holders_.empty();
    holders_.insert(e.pointer);
    if (first) onPress.Invoke();
}

void Button::OnPointerRelease(const PointerEvent& e, bool inside) {
    if (!holders_.erase(e.pointer)) return;
    if (holders_.empty()) onRelease.Invoke();
    // Checked after onRelease has run, so a handler that disables the button there also stops the
    // click.
    if (inside && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerCancel(int pointer) {
    if (holders_.erase(pointer) && holders_.empty()) onRelease.Invoke();
}

}  // namespace Kestrel::Engine
