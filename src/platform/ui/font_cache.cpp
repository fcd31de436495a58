/*
 * Turns code points into coverage bitmaps in a shared atlas and supplies the measures text is laid
 * out with. After the faces are opened, a lookup clamps the size, tries its map and goes to
 * FreeType only on a miss. Lookups share each face's current size and single glyph slot, so the
 * order of steps inside a call matters. Load has to come first, because estimates cached while no
 * font is open are not measured again. When the atlas fills up, the glyph map is emptied with it
 * and the generation moves on.
 */
#include "platform/ui/font_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Kestrel::Engine {

namespace {
constexpr const char* kFaceFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
constexpr const char* kFontPackage = "fonts-dejavu-core";
constexpr int kMinPixelSize = 4, kMaxPixelSize = 512;  // beyond these a size is clamped

// The code point takes the low 32 bits, the size starts at bit 32 and the style at bit 50. A
// clamped size is at most 512, which needs 10 bits, so it cannot reach the style.
std::uint64_t GlyphKey(FontStyle style, int size, char32_t cp) {
    return static_cast<std::uint64_t>(style) << 50 | static_cast<std::uint64_t>(size) << 32 | cp;
}
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
}  // namespace

// Both arrays are indexed by FontStyle, in the order of kFaceFiles. `sizes` holds the pixel size
// last set on each face, 0 before the first.
struct FontCache::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    int sizes[2] = {0, 0};
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {}

FontCache::~FontCache() {
    // Faces go before the library: FT_Done_FreeType also frees faces still open, which would leave
    // these pointers dangling.
    for (FT_Face f : impl_->faces)
        if (f) FT_Done_Face(f);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

std::string FontCache::FindFontFile(std::string_view fileName) {
    namespace fs = std::filesystem;
    std::vector<fs::path> dirs;
    // The order is the priority: the first folder that has the file wins, and an empty variable
    // counts as unset.
    if (const char* dir = std::getenv("KESTREL_FONT_DIR"); dir && *dir) dirs.emplace_back(dir);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/local/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/TTF");  // other distributions' layout
    dirs.emplace_back("/usr/share/fonts/dejavu");
    for (const fs::path& d : dirs) {
        std::error_code ec;
        const fs::path p = d / fileName;
        if (fs::is_regular_file(p, ec)) return p.string();  // follows links; refuses devices and folders
    }
    return {};
}

bool FontCache::Load(std::string& error) {
    // The first call decides; later ones repeat its result and message without searching the disk
    // again.
    if (tried_) {
        error = error_;
        return loaded_;
    }
    tried_ = true;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        error = error_ = "fonts: FreeType could not start";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string path = FindFontFile(kFaceFiles[i]);
        if (path.empty()) {
            error = error_ = std::string("fonts: ") + kFaceFiles[i] + " not found in /usr/share/fonts/truetype/dejavu; install the Debian package " + kFontPackage;
            return false;
        }
        if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->faces[i]) != 0 || !FT_IS_SCALABLE(impl_->faces[i])) {
            error = error_ = "fonts: " + path + " is not a readable scalable font; reinstall the Debian package " + kFontPackage;
            // A face that opened but is not scalable is closed here and its pointer cleared, so
            // the destructor does not close it again.
            if (impl_->faces[i]) FT_Done_Face(impl_->faces[i]);
            impl_->faces[i] = nullptr;
            return false;
        }
    }
    loaded_ = true;
    return true;
}

bool FontCache::SetSize(FontStyle style, int pixelSize) {
    const int i = static_cast<int>(style);
    FT_Face face = impl_->faces[i];
    if (!face) return false;
    // The size is state of the face, so it is set only when it changes. After a failure the
    // recorded size stays as it was.
    if (impl_->sizes[i] != pixelSize) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        impl_->sizes[i] = pixelSize;
    }
    return true;
}

const FontMetrics& FontCache::Metrics(FontStyle style, int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const std::uint32_t key = static_cast<std::uint32_t>(style) << 16 | static_cast<std::uint32_t>(pixelSize);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FontMetrics m;
    if (loaded_ && SetSize(style, pixelSize)) {
        FT_Face face = impl_->faces[static_cast<int>(style)];
        // Face measures are in font units: with 2048 units per em at 32 pixels the scale is 1/64,
        // and 1920 units become 30 pixels. FreeType's descender is negative below the baseline,
        // hence the sign change.
        const float scale = static_cast<float>(pixelSize) / face->units_per_EM;
        m.ascender = face->ascender * scale;
        m.descender = -face->descender * scale;
        m.lineHeight = face->height * scale;
        for (char32_t d = U'0'; d <= U'9'; ++d) {
            // linearHoriAdvance is the unhinted advance in 16.16 fixed point, so 65536 is one
            // pixel.
            if (FT_Load_Char(face, d, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0)
                m.digitAdvance = std::max(m.digitAdvance, face->glyph->linearHoriAdvance / 65536.0f);
        }
    } else {
        // No font: keep layout sane so that rectangles and the dump still work.
        m.ascender = pixelSize * 0.76f;
        m.descender = pixelSize * 0.24f;
        m.lineHeight = pixelSize * 1.16f;
        m.digitAdvance = pixelSize * 0.64f;
    }
    // References into the map survive later insertions, and metrics are not erased while the cache
    // lives.
    return metrics_.emplace(key, m).first->second;
}

const Glyph& FontCache::GetGlyph(FontStyle style, int pixelSize, char32_t cp) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const std::uint64_t key = GlyphKey(style, pixelSize, cp);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    g.generation = generation_;
    if (!loaded_ || !SetSize(style, pixelSize)) {
        g.advance = pixelSize * 0.55f;
        return glyphs_.emplace(key, g).first->second;
    }
    // On a miss Metrics loads ten digits into the same slot, which would replace the glyph
    // rendered below.
    const float digitAdvance = Metrics(style, pixelSize).digitAdvance;  // before the slot is loaded
    SetSize(style, pixelSize);
    FT_Face face = impl_->faces[static_cast<int>(style)];
    // If U+FFFD fails to load too, a blank with an estimated advance is cached.
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0 &&
        FT_Load_Char(face, 0xFFFD, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        g.advance = pixelSize * 0.55f;
        return glyphs_.emplace(key, g).first->second;
    }
    FT_GlyphSlot slot = face->glyph;
    g.advance = slot->linearHoriAdvance / 65536.0f;
    if (IsDigit(cp)) g.advance = digitAdvance;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    if (IsDigit(cp)) {
        // Centred in the tabular cell.
        const float own = slot->linearHoriAdvance / 65536.0f;
        // A digit advancing 17 pixels in a 20-pixel cell has 3 to spare; half is 1.5, rounded to 2
        // pixels right.
        g.left += static_cast<int>(std::lround((g.advance - own) * 0.5f));
    }
    // Blanks such as the space keep a zero size and take no atlas room.
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        int x = 0, y = 0;
        if (!atlas_.Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) {
            // The largest atlas is full (a great many sizes in use): start it afresh.
            atlas_.Clear();
            // Stored positions refer to the cleared atlas, so all glyphs go. References from
            // earlier calls dangle from here: do not hold one across another GetGlyph.
            glyphs_.clear();
            ++generation_;
            g.generation = generation_;
            // A bitmap that does not fit even now keeps its advance but has zero size.
            if (!atlas_.Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows), x, y)) return glyphs_.emplace(key, g).first->second;
        }
        atlas_.Write(x, y, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch);
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.atlasX = x;
        g.atlasY = y;
    }
    return glyphs_.emplace(key, g).first->second;
}

float FontCache::Kerning(FontStyle style, int pixelSize, char32_t left, char32_t right) {
    if (!loaded_ || (IsDigit(left) && IsDigit(right))) return 0;
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    FT_Face face = impl_->faces[static_cast<int>(style)];
    if (!FT_HAS_KERNING(face) || !SetSize(style, pixelSize)) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_UNFITTED, &k) != 0) return 0;
    // Kerning comes in 26.6 fixed point: -96 is -1.5 pixels, pulling the pair together.
    return k.x / 64.0f;
}

}  // namespace Kestrel::Engine
