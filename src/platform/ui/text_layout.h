// Lays rich text out in drawable pixels: lines broken at LF, CR LF and lone CR, wrapped at spaces
// to a width (a word wider than the line breaks between letters), each line as tall as its
// largest run, aligned left, centre or right. Glyph bitmaps land on whole pixels relative to the
// layout's origin, so text drawn at a whole-pixel origin is as crisp as the rasteriser made it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font_cache.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

struct TextStyle {
    float fontSize = 32;        // canvas units
    float scale = 1;            // drawable pixels per canvas unit
    bool bold = false;
    bool wrap = true;
    float width = 0;            // pixels to wrap to and align within (0: no wrapping)
    float lineSpacing = 1;      // times each line's own height
    HorizontalAlign align = HorizontalAlign::Left;
};

struct LaidGlyph {
    float x = 0, y = 0;        // bitmap's top left, pixels from the layout's top left
    int w = 0, h = 0;
    int atlasX = 0, atlasY = 0;
    bool hasColor = false;     // a <color> run; otherwise the widget's colour
    Color color;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    float width = 0;           // of the widest line, pixels
    float height = 0;          // from the first line's top to the last one's bottom
    int lines = 0;
    std::uint32_t generation = 0;  // the atlas generation its glyph positions are in
};

TextLayout LayoutText(FontCache& fonts, const std::vector<RichRun>& runs, const TextStyle& style);

// Decodes one code point from UTF-8 at `i`, advancing it; malformed bytes give U+FFFD.
char32_t NextCodepoint(std::string_view s, std::size_t& i);

}  // namespace Kestrel::Engine
