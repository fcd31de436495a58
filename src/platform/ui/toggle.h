// An on/off switch: a row with a button's looks and a switch at its right end (a track that turns
// blue when on, and a round knob). A click or submit flips it; onValueChanged reports every change
// of the state, also a change made by code (set_isOn), never a set to the value it already has.
// Its label is a Text widget on a child object.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Kestrel::Engine {

class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;

    Color normalColor{0.12f, 0.14f, 0.18f, 0.86f};
    Color hoverColor{0.19f, 0.22f, 0.28f, 0.92f};
    Color pressedColor{0.06f, 0.07f, 0.09f, 0.95f};
    Color focusedColor{0.13f, 0.32f, 0.58f, 0.95f};
    Color disabledColor{0.12f, 0.14f, 0.18f, 0.86f};
    Color onColor{0.16f, 0.62f, 1.0f, 1};
    Color offColor{0.36f, 0.38f, 0.44f, 1};
    Color knobColor{1, 1, 1, 1};
    float cornerRadius = 14;   // canvas units
    float switchHeight = 34;   // canvas units, the track; never more than 70 % of the row
    float switchInset = 18;    // canvas units from the row's right edge

    bool isOn() const { return isOn_; }
    void set_isOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // The switch's track in pixels, for a row of `rect` at `scale`.
    UiRect SwitchRect(UiRect rect, float scale) const;

    WidgetKind kind() const override { return WidgetKind::Toggle; }
    void Paint(PaintContext& ctx) override;
    void OnPointerPress(const PointerEvent&) override { pressed_ = true; }
    void OnPointerRelease(const PointerEvent&, bool inside) override;
    void OnPointerCancel(int) override { pressed_ = false; }
    void OnSubmit() override { set_isOn(!isOn_); }

private:
    bool isOn_ = false;
    bool pressed_ = false;
};

}  // namespace Kestrel::Engine
