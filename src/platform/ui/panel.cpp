/*
 * Paints the background, then the outline over it, at least one pixel wide so that small scales
 * keep it.
 */
#include "platform/ui/panel.h"

#include "platform/ui/ui_painter.h"

namespace Kestrel::Engine {

void Panel::Paint(PaintContext& ctx) {
    ctx.painter.FillRect(ctx.rect, color, cornerRadius * ctx.scale);
    if (outlineWidth > 0) ctx.painter.StrokeRect(ctx.rect, outlineColor, cornerRadius * ctx.scale, std::max(outlineWidth * ctx.scale, 1.0f));
}

}  // namespace Kestrel::Engine
