/*
 * Hands out places in a single-channel texture and copies bitmaps into them. Allocate fills
 * horizontal shelves from left to right, opens a new shelf below the last, and enlarges the
 * texture when neither works. Write does no bounds check and relies on a place Allocate has just
 * given. Single glyphs are not freed; only Clear makes room again.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace Kestrel::Engine {

namespace {
constexpr int kWhiteBlock = 3;  // texels; sampled at its centre texel, so filtering stays white
}

GlyphAtlas::GlyphAtlas() : texture_(std::make_shared<UiTexture>(kInitialSize, kInitialSize, UiTexture::Format::Alpha8)) {
    Clear();
}

void GlyphAtlas::Clear() {
    std::fill(texture_->mutablePixels().begin(), texture_->mutablePixels().end(), 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        std::memset(texture_->mutablePixels().data() + static_cast<std::size_t>(y) * texture_->width(), 255, kWhiteBlock);
    shelves_.clear();
    // The first shelf starts behind the white block and its padding, so glyphs cannot overwrite
    // it.
    shelves_.push_back({0, kWhiteBlock + kPadding, kWhiteBlock + kPadding});
    nextShelfY_ = kWhiteBlock + kPadding;
    texture_->Touch();
}

bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
    const int pw = w + kPadding, ph = h + kPadding;
    for (;;) {
        const int width = texture_->width(), height = texture_->height();
        // The best shelf: tall enough and not much taller, with room left.
        Shelf* best = nullptr;
        // The height limit saves space: a padded height of 21 accepts shelves from 21 to 30, and
        // the lowest of them wins.
        for (Shelf& s : shelves_)
            if (s.height >= ph && s.height <= ph + ph / 3 + 2 && s.used + pw <= width && (!best || s.height < best->height)) best = &s;
        if (!best && nextShelfY_ + ph <= height) {
            shelves_.push_back({nextShelfY_, ph, 0});
            nextShelfY_ += ph;
            best = &shelves_.back();
        }
        // A new shelf was chosen by height alone, so the width is checked here; too wide a bitmap
        // makes the texture grow.
        if (best && best->used + pw <= width) {
            x = best->used;
            y = best->y;
            best->used += pw;
            return true;
        }
        if (width >= kMaxSize && height >= kMaxSize) return false;
        // Taller first: the shelves stay valid; wider once it is twice as tall as wide.
        if (height <= width) texture_->Resize(width, std::min(height * 2, kMaxSize));
        else texture_->Resize(std::min(width * 2, kMaxSize), height);
    }
}

void GlyphAtlas::Write(int x, int y, int w, int h, const unsigned char* rows, int pitch) {
    auto& px = texture_->mutablePixels();
    const int width = texture_->width();
    // Rows are copied one by one because `pitch` can differ from `w`.
    for (int r = 0; r < h; ++r) std::memcpy(px.data() + static_cast<std::size_t>(y + r) * width + x, rows + static_cast<std::ptrdiff_t>(r) * pitch, w);
    texture_->Touch();
}

}  // namespace Kestrel::Engine
