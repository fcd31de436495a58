// A panel: a rectangle that groups widgets (its children), optionally with a background (rounded
// or square, any colour) and an outline. Showing and hiding a page or a dialog is activating and
// deactivating its panel's object. A modal panel takes all input while it is shown: the focus
// stays inside it and presses outside it land on nothing.
#pragma once

#include "platform/ui/widget.h"

namespace Kestrel::Engine {

class Panel : public Widget {
public:
    Color color{0.05f, 0.06f, 0.08f, 0.78f};  // alpha 0: a plain container
    float cornerRadius = 0;                    // canvas units
    Color outlineColor{1, 1, 1, 0};
    float outlineWidth = 0;                    // canvas units; 0: none
    bool blocksPointer = false;  // a press on it is taken (not a swipe) even though nothing acts on it
    bool modal = false;

    WidgetKind kind() const override { return WidgetKind::Panel; }
    void Paint(PaintContext& ctx) override;
};

}  // namespace Kestrel::Engine
