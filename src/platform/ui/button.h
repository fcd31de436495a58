// A button: a rounded background with five looks (normal, hover, pressed, focused, disabled)
// and three events. A press fires onPress, the end of the last press fires onRelease (also when
// the button is hidden or disabled while held, so a held pedal never sticks), and a release over
// the button fires onClick. Several pointers may hold it at once; it counts as one press.
// Submit (Enter, pad A) on the focused button fires onClick.
//
// Its label is a Text widget on a child object (see ui_builder.h).
#pragma once

#include <set>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Kestrel::Engine {

class Button : public Selectable {
public:
    UiEvent<> onClick, onPress, onRelease;

    Color normalColor{0.12f, 0.14f, 0.18f, 0.86f};    // dark glass: reads over sky and road alike
    Color hoverColor{0.19f, 0.22f, 0.28f, 0.92f};
    Color pressedColor{0.06f, 0.07f, 0.09f, 0.95f};
    Color focusedColor{0.13f, 0.32f, 0.58f, 0.95f};    // the focus blue
    Color disabledColor{0.12f, 0.14f, 0.18f, 0.86f};  // drawn at the layer's disabledAlpha
    float cornerRadius = 14;     // canvas units
    Color outlineColor{1, 1, 1, 0.14f};
    float outlineWidth = 1.5f;   // canvas units; 0: none

    // Held by at least one pointer.
    bool held() const { return !holders_.empty(); }

    WidgetKind kind() const override { return WidgetKind::Button; }
    void Paint(PaintContext& ctx) override;
    void OnPointerPress(const PointerEvent& e) override;
    void OnPointerRelease(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointer) override;
    void OnSubmit() override { onClick.Invoke(); }

private:
    std::set<int> holders_;
};

}  // namespace Kestrel::Engine
