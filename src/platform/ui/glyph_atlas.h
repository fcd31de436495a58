// Packs glyph bitmaps into one coverage texture, shelf by shelf (glyphs of one size have one
// height, so shelves fill well). The texture starts at 512x512, doubles when full up to
// kMaxSize, and keeps a white block at its top left for the interface's solid shapes, so that
// text and shapes share one texture and draw in one batch.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ui_texture.h"

namespace Kestrel::Engine {

class GlyphAtlas {
public:
    static constexpr int kInitialSize = 512;
    static constexpr int kMaxSize = 4096;
    static constexpr int kPadding = 1;  // empty texels around each glyph: bilinear sampling never bleeds

    GlyphAtlas();
    // Finds room for w x h texels; false when even the largest atlas is full (the caller clears).
    bool Allocate(int w, int h, int& x, int& y);
    // Copies a coverage bitmap (rows of `pitch` bytes) into the atlas.
    void Write(int x, int y, int w, int h, const unsigned char* rows, int pitch);
    // Forgets every glyph (the white block stays); the texture keeps its size.
    void Clear();

    const std::shared_ptr<UiTexture>& texture() const { return texture_; }
    // Centre of a texel of the white block, in texels.
    static constexpr float kWhiteTexel = 1.5f;

private:
    struct Shelf {
        int y, height, used;
    };
    std::shared_ptr<UiTexture> texture_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
};

}  // namespace Kestrel::Engine
