/*
 * Turns styled runs into positioned glyphs in pixels. LayoutText picks a face for each run,
 * decodes the UTF-8 into paragraphs of items, measures them with kerning, and breaks them into
 * lines when wrapping is on. Each line goes through emitLine, which aligns it, places its glyphs
 * and moves `top` down, so lines must be emitted in order.
 */
#include "platform/ui/text_layout.h"

#include <cmath>

namespace Kestrel::Engine {

// Needs i < s.size() and always moves i forward. Malformed input gives U+FFFD without consuming
// the byte that broke the sequence: E2 82 41 yields U+FFFD, then the letter A.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07;
    else return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

namespace {

// `run` indexes both the runs and the faces built from them in the same order.
struct Item {
    char32_t cp;
    int run;
    float advance;  // including kerning against the previous item of the line
};

struct RunFace {
    FontStyle style;
    int pixels;
    const FontMetrics* metrics;
};

}  // namespace

TextLayout LayoutText(FontCache& fonts, const std::vector<RichRun>& runs, const TextStyle& ts) {
    TextLayout out;
    // Read before any glyph is fetched: if the generation moves on during the layout, Text::Layout
    // sees a mismatch and lays out again.
    out.generation = fonts.generation();
    auto pixelsOf = [&](float units) { return std::max(1, static_cast<int>(std::lround(units * ts.scale))); };
    std::vector<RunFace> faces;
    faces.reserve(runs.size());
    for (const RichRun& r : runs) {
        const FontStyle st = (ts.bold || r.bold) ? FontStyle::Bold : FontStyle::Regular;
        const int px = pixelsOf(r.size > 0 ? r.size : ts.fontSize);
        faces.push_back({st, px, &fonts.Metrics(st, px)});
    }
    const FontStyle baseStyle = ts.bold ? FontStyle::Bold : FontStyle::Regular;
    const FontMetrics& baseMetrics = fonts.Metrics(baseStyle, pixelsOf(ts.fontSize));

    // Paragraphs of items, split at line breaks.
    std::vector<std::vector<Item>> paragraphs(1);
    for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
        const std::string& t = runs[r].text;
        for (std::size_t i = 0; i < t.size();) {
            const char32_t cp = NextCodepoint(t, i);
            if (cp == U'\r') {
                // A carriage return breaks the line by itself, and takes with it a line feed that
                // follows in the same run.
                if (i < t.size() && t[i] == '\n') ++i;
                paragraphs.emplace_back();
                continue;
            }
            if (cp == U'\n') {
                paragraphs.emplace_back();
                continue;
            }
            // Tabs and other control characters become single spaces, so a line may also wrap at
            // them.
            if (cp == U'\t' || cp < 0x20) {
                paragraphs.back().push_back({U' ', r, 0});
                continue;
            }
            paragraphs.back().push_back({cp, r, 0});
        }
    }
    // No text gives zero lines and zero height, whereas a lone line break gives two blank lines.
    if (runs.empty() || (paragraphs.size() == 1 && paragraphs[0].empty())) return out;

    const bool wrap = ts.wrap && ts.width > 0;
    float top = 0;
    auto emitLine = [&](const std::vector<Item>& items, std::size_t begin, std::size_t end) {
        // Trailing spaces take no room at a wrap.
        std::size_t visibleEnd = end;
        while (visibleEnd > begin && items[visibleEnd - 1].cp == U' ') --visibleEnd;
        float asc = 0, desc = 0, lineH = 0, width = 0;
        for (std::size_t k = begin; k < end; ++k) {
            // Trailing spaces still count towards the line's height, though not its width.
            const FontMetrics& m = *faces[items[k].run].metrics;
            asc = std::max(asc, m.ascender);
            desc = std::max(desc, m.descender);
            lineH = std::max(lineH, m.lineHeight);
            if (k < visibleEnd) width += items[k].advance;
        }
        // A blank line has no items to measure, so it takes its height from the widget's base
        // font.
        if (begin == end) {
            asc = baseMetrics.ascender;
            desc = baseMetrics.descender;
            lineH = baseMetrics.lineHeight;
        }
        // Leading is split evenly above and below: with a line height of 40, ascender 28 and
        // descender 8, the baseline lies 30 below the top.
        const float baseline = std::round(top + asc + (lineH - asc - desc) * 0.5f);
        float x = 0;
        if (ts.width > 0) {
            if (ts.align == HorizontalAlign::Center) x = std::round((ts.width - width) * 0.5f);
            else if (ts.align == HorizontalAlign::Right) x = std::round(ts.width - width);
        }
        float pen = x;
        for (std::size_t k = begin; k < visibleEnd; ++k) {
            const Item& it = items[k];
            const RunFace& f = faces[it.run];
            // The item's advance less the glyph's own leaves just the kerning, which must shift
            // the pen before the glyph is placed.
            pen += it.advance - fonts.GetGlyph(f.style, f.pixels, it.cp).advance;  // kerning before it
            const Glyph& g = fonts.GetGlyph(f.style, f.pixels, it.cp);
            if (g.width > 0) {
                LaidGlyph lg;
                // Only the drawn position is rounded; the pen keeps its fraction, so rounding
                // errors do not add up along the line.
                lg.x = std::round(pen) + g.left;
                lg.y = baseline - g.top;
                lg.w = g.width;
                lg.h = g.height;
                lg.atlasX = g.atlasX;
                lg.atlasY = g.atlasY;
                lg.hasColor = runs[it.run].hasColor;
                lg.color = runs[it.run].color;
                out.glyphs.push_back(lg);
            }
            pen += g.advance;
        }
        out.width = std::max(out.width, width);
        // Line spacing moves the next line but adds nothing below the last: two lines of 40 at
        // spacing 1.5 give a height of 100, not 120.
        out.height = top + lineH;
        top += lineH * ts.lineSpacing;
        ++out.lines;
    };

    for (std::vector<Item>& items : paragraphs) {
        // Advances with kerning against the previous letter of the same face.
        for (std::size_t k = 0; k < items.size(); ++k) {
            const RunFace& f = faces[items[k].run];
            items[k].advance = fonts.GetGlyph(f.style, f.pixels, items[k].cp).advance;
            // Compared by run, so there is no kerning across a style change, even one of colour
            // alone.
            if (k > 0 && items[k - 1].run == items[k].run)
                items[k].advance += fonts.Kerning(f.style, f.pixels, items[k - 1].cp, items[k].cp);
        }
        if (!wrap) {
            emitLine(items, 0, items.size());
            continue;
        }
        std::size_t lineStart = 0;
        float lineWidth = 0;   // up to the end of the last word placed
        std::size_t k = 0;
        if (items.empty()) emitLine(items, 0, 0);
        while (k < items.size()) {
            // The next word with the spaces before it.
            std::size_t wordEnd = k;
            float spaces = 0, word = 0;
            while (wordEnd < items.size() && items[wordEnd].cp == U' ') spaces += items[wordEnd++].advance;
            const std::size_t letters = wordEnd;
            while (wordEnd < items.size() && items[wordEnd].cp != U' ') word += items[wordEnd++].advance;
            // The 0.01 absorbs float error in the sums. Spaces at the start of a line are accepted
            // however wide, so the code below always has a letter to place.
            if (lineWidth + spaces + word <= ts.width + 0.01f || (k == lineStart && word == 0)) {
                lineWidth += spaces + word;
                k = wordEnd;
                continue;
            }
            if (k > lineStart) {
                // The word goes to the next line; the spaces before it end this one.
                emitLine(items, lineStart, letters);
                lineStart = k = letters;
                lineWidth = 0;
                continue;
            }
            // A word wider than a whole line: as many letters as fit, at least one.
            std::size_t cut = letters;
            float w = spaces;
            while (cut < wordEnd && (cut == letters || w + items[cut].advance <= ts.width + 0.01f)) w += items[cut++].advance;
            emitLine(items, lineStart, cut);
            lineStart = k = cut;
            lineWidth = 0;
        }
        // The loop emits a line only on overflow, so the last one is still pending here.
        if (lineStart < items.size()) emitLine(items, lineStart, items.size());
    }
    return out;
}

}  // namespace Kestrel::Engine
