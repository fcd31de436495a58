// The interface's typeface: DejaVu Sans and DejaVu Sans Bold (Debian's fonts-dejavu-core),
// rasterised by FreeType at the exact pixel size each text is drawn at (after the canvas's scale,
// so text stays crisp on HiDPI screens and in the 88-pixel headers alike), and kept in the glyph
// atlas. Light hinting (vertical only) keeps stems sharp at small sizes without distorting the
// shapes; pen positions use the unhinted advances and glyphs land on whole pixels.
//
// Figures are tabular: every digit of one face and size advances by the widest digit's advance
// and sits centred in that cell, so a readout such as "123 km/h" never jitters as it counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/glyph_atlas.h"

namespace Kestrel::Engine {

enum class FontStyle : std::uint8_t { Regular, Bold };

struct Glyph {
    float advance = 0;            // pixels to the next pen position
    int left = 0, top = 0;        // bitmap offset from the pen: right, and up from the baseline
    int width = 0, height = 0;    // bitmap size in pixels (0 for blanks)
    int atlasX = 0, atlasY = 0;   // where the bitmap sits in the atlas
    std::uint32_t generation = 0; // atlas generation the position belongs to
};

struct FontMetrics {
    float ascender = 0;     // pixels above the baseline
    float descender = 0;    // pixels below it (positive)
    float lineHeight = 0;   // baseline to baseline
    float digitAdvance = 0; // the tabular figure width
};

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Finds and opens both faces (once). False with a one-line reason naming the package to
    // install when a file is missing or unreadable; the interface then draws no text.
    bool Load(std::string& error);
    bool loaded() const { return loaded_; }

    const FontMetrics& Metrics(FontStyle style, int pixelSize);
    // The glyph of a code point, rasterised into the atlas on first use.
    const Glyph& GetGlyph(FontStyle style, int pixelSize, char32_t codepoint);
    // Pixels to add between two glyphs (the face's kerning), 0 between figures.
    float Kerning(FontStyle style, int pixelSize, char32_t left, char32_t right);

    GlyphAtlas& atlas() { return atlas_; }
    // Moves on whenever the atlas had to be cleared: glyph positions of older layouts are void.
    std::uint32_t generation() const { return generation_; }

    // The path of a font file: $KESTREL_FONT_DIR first, then the Debian font folders. Empty
    // when it is in none of them.
    static std::string FindFontFile(std::string_view fileName);

private:
    struct Impl;
    bool SetSize(FontStyle style, int pixelSize);
    std::unique_ptr<Impl> impl_;
    GlyphAtlas atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::unordered_map<std::uint32_t, FontMetrics> metrics_;
    std::uint32_t generation_ = 1;
    bool loaded_ = false, tried_ = false;
    std::string error_;
};

}  // namespace Kestrel::Engine
