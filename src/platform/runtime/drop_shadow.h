// A drop-shadow effect on a widget's graphic: a copy of the graphic drawn offset and tinted behind
// it. The component's enabled flag turns the effect on and off. Data only; the widget renderer
// reads it.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class DropShadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};  // half-transparent black: reads as depth on any background
    Vec3 effectDistance{1, -1, 0};     // pixels, right and down; z unused
};

}  // namespace Kestrel::Engine
