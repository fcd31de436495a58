/*
 * Draws a texture if one is set, otherwise a shape built from the painter's fills. Corner radii
 * are scaled from canvas units to pixels, while the rectangle is used as it comes. Triangle and
 * arrow are defined once, pointing up in a unit square, then turned and stretched to the
 * rectangle.
 */
#include "platform/ui/image.h"

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

namespace {
// Turns a shape drawn pointing up (in a unit square, y down) to point along d.
Vec2 Orient(Vec2 p, NavDirection d) {
    // The tip (0.5, 0) goes to (0.5, 1) for Down, (0, 0.5) for Left and (1, 0.5) for Right.
    switch (d) {
        case NavDirection::Up: return p;
        case NavDirection::Down: return {p.x, 1 - p.y};
        case NavDirection::Left: return {p.y, p.x};
        case NavDirection::Right: return {1 - p.y, p.x};
    }
    return p;
}
}  // namespace

void Image::Paint(PaintContext& ctx) {
    UiPainter& p = ctx.painter;
    UiRect r = ctx.rect;
    if (texture) {
        if (preserveAspect && texture->height() > 0 && r.h > 0) {
            // A 200x100 texture in a 100x100 rectangle has ta 2 and ra 1, so it becomes 50 high
            // and moves down by 25.
            const float ta = uvRect.w * texture->width() / (uvRect.h * texture->height()), ra = r.w / r.h;
            if (ta > ra) { const float h = r.w / ta; r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h}; }
            else { const float w = r.h * ta; r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h}; }
        }
        p.Picture(texture, r, uvRect, color, shape == ImageShape::RoundedRect ? cornerRadius * ctx.scale : 0);
        return;
    }
    auto at = [&](Vec2 u) { const Vec2 o = Orient(u, direction); return Vec2{r.x + o.x * r.w, r.y + o.y * r.h}; };
    switch (shape) {
        case ImageShape::Rect: p.FillRect(r, color); break;
        case ImageShape::RoundedRect: p.FillRect(r, color, cornerRadius * ctx.scale); break;
        case ImageShape::Circle: p.FillCircle(r.center(), std::min(r.w, r.h) * 0.5f, color); break;
        case ImageShape::Triangle: {
            const Vec2 pts[3] = {at({0.5f, 0}), at({1, 1}), at({0, 1})};
            p.FillConvex(pts, 3, color);
            break;
        }
        case ImageShape::Arrow: {
            // A head over the upper half and a shaft a third as wide below it.
            const Vec2 head[3] = {at({0.5f, 0}), at({1, 0.5f}), at({0, 0.5f})};
            // The shaft starts at 0.45, inside the head that ends at 0.5, so no gap opens between
            // them.
            const Vec2 shaft[4] = {at({0.33f, 0.45f}), at({0.67f, 0.45f}), at({0.67f, 1}), at({0.33f, 1})};
            p.FillConvex(head, 3, color);
            p.FillConvex(shaft, 4, color);
            break;
        }
    }
}

}  // namespace Kestrel::Engine
