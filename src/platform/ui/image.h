// A picture or a simple shape filling the widget's rectangle: rectangle, rounded rectangle,
// circle (the largest that fits, centred), triangle and arrow (pointing along `direction`), or
// an RGBA texture (optionally with rounded corners and its aspect kept). `color` tints it.
#pragma once

#include <memory>

#include "platform/ui/ui_texture.h"
#include "platform/ui/widget.h"

namespace Kestrel::Engine {

enum class ImageShape : std::uint8_t { Rect, RoundedRect, Circle, Triangle, Arrow };

class Image : public Widget {
public:
    ImageShape shape = ImageShape::Rect;
    Color color{1, 1, 1, 1};
    float cornerRadius = 12;                 // canvas units, RoundedRect and textures
    NavDirection direction = NavDirection::Up;  // where a triangle or an arrow points
    std::shared_ptr<UiTexture> texture;      // drawn instead of the shape when set
    UiRect uvRect{0, 0, 1, 1};               // part of the texture shown
    bool preserveAspect = false;             // fits the texture inside the rectangle, centred

    WidgetKind kind() const override { return WidgetKind::Image; }
    void Paint(PaintContext& ctx) override;
};

}  // namespace Kestrel::Engine
