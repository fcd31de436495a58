// A text widget: rich text (rich_text.h) in DejaVu Sans, laid out in its rectangle with
// alignment, wrapping and line spacing. Its layout is cached and redone only when the text, the
// size in pixels or the width changes, so readouts that change every frame stay cheap.
//
// With autoHeight the rectangle's height follows the text (long texts in a scroll view).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/rich_text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/widget.h"

namespace Kestrel::Engine {

class Text : public Widget {
public:
    Color color{1, 1, 1, 1};
    float fontSize = 32;         // canvas units: a readable body size on a phone held at arm's length
    bool bold = false;
    HorizontalAlign alignment = HorizontalAlign::Left;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool wrap = true;            // to the rectangle's width
    float lineSpacing = 1;       // times the line height
    bool richText = true;        // false: tags are shown as written
    bool autoHeight = false;     // the rectangle's height is the text's

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    // The text as drawn, markup removed (unknown and unmatched tags stay).
    std::string plainText() const { return richText ? StripRichText(text_) : text_; }

    // The layout for a width in pixels at a scale, cached.
    const TextLayout& Layout(FontCache& fonts, float widthPixels, float scale);
    // Height in canvas units the text takes at a width in canvas units.
    float PreferredHeight(FontCache& fonts, float width, float scale);

    WidgetKind kind() const override { return WidgetKind::Text; }
    void Paint(PaintContext& ctx) override;

private:
    std::string text_;
    std::vector<RichRun> runs_;
    bool runsValid_ = false;
    // The cached layout and what it was made for.
    TextLayout layout_;
    bool layoutValid_ = false;
    float layoutWidth_ = -1, layoutScale_ = 0, layoutSize_ = 0, layoutSpacing_ = 0;
    bool layoutBold_ = false, layoutWrap_ = false, layoutRich_ = false;
    HorizontalAlign layoutAlign_ = HorizontalAlign::Left;
};

}  // namespace Kestrel::Engine
