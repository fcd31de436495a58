/*
 * Keeps two caches for a text widget: the parsed runs and the glyph layout made from them.
 * Measuring (PreferredHeight) and drawing (Paint) share Layout, so a second call with the same
 * inputs costs only comparisons. The widget's colour is not among those inputs, as it is applied
 * when painting.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

void Text::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    runsValid_ = layoutValid_ = false;
}

const TextLayout& Text::Layout(FontCache& fonts, float widthPixels, float scale) {
    // New runs always force a new layout, since the old glyphs came from the old runs.
    if (!runsValid_ || layoutRich_ != richText) {
        runs_ = ParseRichText(text_, richText);
        runsValid_ = true;
        layoutValid_ = false;
    }
    widthPixels = std::round(widthPixels);
    // A changed font cache generation also discards the layout, because its glyphs hold atlas
    // positions. A new field that affects layout must be compared here and stored below.
    const bool same = layoutValid_ && layout_.generation == fonts.generation() && layoutWidth_ == widthPixels &&
                      layoutScale_ == scale && layoutSize_ == fontSize && layoutSpacing_ == lineSpacing &&
                      layoutBold_ == bold && layoutWrap_ == wrap && layoutAlign_ == alignment && layoutRich_ == richText;
    if (same) return layout_;
    TextStyle st;
    st.fontSize = fontSize;
    st.scale = scale;
    st.bold = bold;
    st.wrap = wrap;
    st.width = widthPixels;
    st.lineSpacing = lineSpacing;
    st.align = alignment;
    layout_ = LayoutText(fonts, runs_, st);
    layoutValid_ = true;
    layoutWidth_ = widthPixels;
    layoutScale_ = scale;
    layoutSize_ = fontSize;
    layoutSpacing_ = lineSpacing;
    layoutBold_ = bold;
    layoutWrap_ = wrap;
    layoutAlign_ = alignment;
    layoutRich_ = richText;
    return layout_;
}

float Text::PreferredHeight(FontCache& fonts, float width, float scale) {
    return Layout(fonts, width * scale, scale).height / std::max(scale, 1e-4f);
}

void Text::Paint(PaintContext& ctx) {
    // The width the layout measured with (not the pixel-rounded one), so the cache holds.
    const TextLayout& l = Layout(ctx.fonts, ctx.units.w * ctx.scale, ctx.scale);
    float y = ctx.rect.y;
    // Text taller than the rectangle gets a negative offset here and overflows equally above and
    // below.
    if (verticalAlignment == VerticalAlign::Middle) y += (ctx.rect.h - l.height) * 0.5f;
    else if (verticalAlignment == VerticalAlign::Bottom) y += ctx.rect.h - l.height;
    ctx.painter.Text(l, {ctx.rect.x, y}, color);
}

}  // namespace Kestrel::Engine
