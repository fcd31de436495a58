// The small value types of the interface layer. Everything here is in one of two frames, both
// with the origin at the top left and y growing downward (as screens, the dump and scripted input
// count): canvas units (reference pixels, before the canvas scales them to the screen) and
// drawable pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/math.h"

namespace Kestrel::Engine {

// An axis-aligned rectangle: top-left corner and size.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    UiRect Intersect(const UiRect& o) const {
        const float l = std::max(x, o.x), t = std::max(y, o.y);
        const float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {l, t, std::max(r - l, 0.0f), std::max(b - t, 0.0f)};
    }
    constexpr UiRect Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    constexpr UiRect Scaled(float s) const { return {x * s, y * s, w * s, h * s}; }
    constexpr bool operator==(const UiRect&) const = default;
};

// Distances inside a rectangle, one per side.
struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static constexpr UiPadding All(float d) { return {d, d, d, d}; }
};

enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

// Focus movement asked for by arrows, the d-pad or a stick.
enum class NavDirection : std::uint8_t { Up, Down, Left, Right };

// A colour as eight bits per channel, laid out R, G, B, A in memory (what the GL pass reads).
inline std::uint32_t PackColor(Color c) {
    auto channel = [](float v) { return static_cast<std::uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | channel(c.a) << 24;
}

inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace Kestrel::Engine
