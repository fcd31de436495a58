// Pixels the interface draws with: the glyph atlas (coverage only) and the RGBA pictures of image
// widgets. A renderer uploads a texture when it first sees its id and again whenever its
// version has moved on; headless runs never upload anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrel::Engine {

class UiTexture {
public:
    enum class Format : std::uint8_t {
        Alpha8,  // one byte of coverage: drawn as white with that alpha, tinted by the vertex colour
        Rgba8,   // four bytes, straight (not premultiplied) alpha
    };

    UiTexture(int width, int height, Format format)
        : width_(width), height_(height), format_(format),
          pixels_(static_cast<std::size_t>(width) * height * (format == Format::Rgba8 ? 4 : 1)), id_(NextId()) {}
    // An RGBA picture, rows from the top; `rgba` must hold width * height * 4 bytes.
    static std::shared_ptr<UiTexture> FromRgba(int width, int height, std::vector<std::uint8_t> rgba) {
        auto t = std::make_shared<UiTexture>(width, height, Format::Rgba8);
        if (rgba.size() == t->pixels_.size()) t->pixels_ = std::move(rgba);
        return t;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerPixel() const { return format_ == Format::Rgba8 ? 4 : 1; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Write access; call Touch() after changing them.
    std::vector<std::uint8_t>& mutablePixels() { return pixels_; }
    void Touch() { ++version_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // Grows (or shrinks) to a new size, keeping the pixels at the top left.
    void Resize(int width, int height) {
        const int bpp = bytesPerPixel();
        std::vector<std::uint8_t> next(static_cast<std::size_t>(width) * height * bpp);
        for (int y = 0; y < std::min(height, height_); ++y)
            for (int x = 0; x < std::min(width, width_) * bpp; ++x)
                next[(static_cast<std::size_t>(y) * width) * bpp + x] = pixels_[(static_cast<std::size_t>(y) * width_) * bpp + x];
        pixels_ = std::move(next);
        width_ = width;
        height_ = height;
        Touch();
    }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
    int width_, height_;
    Format format_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

}  // namespace Kestrel::Engine
