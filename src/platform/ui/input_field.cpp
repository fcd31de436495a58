/*
 * Holds the typed text and draws it with placeholder and caret. Typing and erasing both build a
 * new string and pass it to set_text, the one place that stores the text and reports a change.
 * Painting reads the focus from the layer, so the field keeps no focus state of its own.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/runtime/runtime.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_layer.h"
#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

namespace {
int CodepointCount(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        NextCodepoint(s, i);
        ++n;
    }
    return n;
}
}  // namespace

// Setting an equal text raises no event. maxLength is not applied here, only in Append.
void InputField::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.Invoke(text_);
}

void InputField::Append(std::string_view utf8) {
    std::string next = text_;
    int count = CodepointCount(next);
    for (std::size_t i = 0; i < utf8.size() && count < maxLength;) {
        const std::size_t start = i;
        const char32_t cp = NextCodepoint(utf8, i);
        // Dropped characters do not count towards maxLength.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD) continue;
        next.append(utf8.substr(start, i - start));
        ++count;
    }
    set_text(std::move(next));
}

void InputField::EraseLast() {
    if (text_.empty()) return;
    // For a last letter stored as C3 A9, `end` starts on A9 and steps back to C3, so both bytes
    // go.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;  // back to a lead byte
    set_text(text_.substr(0, end));
}

void InputField::Paint(PaintContext& ctx) {
    UiPainter& p = ctx.painter;
    const bool editing = ctx.layer.focus() == this && IsInteractable();
    p.FillRect(ctx.rect, editing ? focusedColor : backgroundColor, cornerRadius * ctx.scale);
    p.StrokeRect(ctx.rect, outlineColor, cornerRadius * ctx.scale, std::max(1.5f * ctx.scale, 1.0f));
    TextStyle st;
    st.fontSize = fontSize;
    st.scale = ctx.scale;
    st.wrap = false;
    const bool empty = text_.empty();
    const TextLayout l = LayoutText(ctx.fonts, ParseRichText(empty ? placeholder : text_, false), st);
    const float x = ctx.rect.x + padding * ctx.scale;
    // The height comes from the regular face, not from the layout, so placeholder and text share
    // one baseline.
    const float lineHeight = ctx.fonts.Metrics(FontStyle::Regular, std::max(1, static_cast<int>(std::lround(fontSize * ctx.scale)))).lineHeight;
    const float y = ctx.rect.y + (ctx.rect.h - lineHeight) * 0.5f;
    p.PushClip(ctx.rect.Inset(2));
    p.Text(l, {x, y}, empty ? placeholderColor : textColor);
    // The caret blinks once a second on unscaled time, so it blinks in a paused game too.
    if (editing && std::fmod(runtime().time().unscaledTime, 1.0) < 0.6) {
        // While empty, the caret stands at the start, not behind the placeholder.
        const float cx = std::round(x + (empty ? 0 : l.width) + 2 * ctx.scale);
        p.FillRect({cx, y + lineHeight * 0.1f, std::max(2 * ctx.scale, 1.5f), lineHeight * 0.8f}, textColor);
    }
    p.PopClip();
}

}  // namespace Kestrel::Engine
