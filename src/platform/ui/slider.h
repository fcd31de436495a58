// A horizontal slider: a value between minValue and maxValue (0..1 unless set), optionally in
// whole numbers. Pressing the track jumps the knob to the pointer and dragging follows it;
// left and right move the focused slider by keyStep. onValueChanged reports every change of the
// value, also one made by code (set_value): the menus that show stored settings rely on it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Kestrel::Engine {

class Slider : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float keyStep = 0.05f;         // share of the range per key press (whole numbers: at least 1)
    Color trackColor{1, 1, 1, 0.22f};
    Color fillColor{0.16f, 0.62f, 1.0f, 1};
    Color knobColor{1, 1, 1, 1};
    Color focusedKnobColor{0.62f, 0.84f, 1.0f, 1};
    float trackHeight = 8;         // canvas units
    float knobRadius = 16;         // canvas units; at most half the widget's height

    float value() const { return value_; }
    void set_value(float v);
    void SetValueWithoutNotify(float v) { value_ = Constrain(v); }
    float normalizedValue() const;
    void set_normalizedValue(float t) { set_value(minValue + (maxValue - minValue) * Clamp01(t)); }
    // The knob's travel in pixels for a widget of `rect` at `scale`: x from its left end to its right.
    void Travel(UiRect rect, float scale, float& left, float& right) const;
    // The value under a pointer at pixel x.
    float ValueAt(UiRect rect, float scale, float x) const;

    WidgetKind kind() const override { return WidgetKind::Slider; }
    void Paint(PaintContext& ctx) override;
    void OnPointerPress(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerRelease(const PointerEvent&, bool) override { dragging_ = false; }
    void OnPointerCancel(int) override { dragging_ = false; }
    bool OnNavigate(NavDirection d) override;
    bool yieldsDragToScroll() const override { return false; }

private:
    float Constrain(float v) const;
    float value_ = 0;
    bool dragging_ = false;
};

}  // namespace Kestrel::Engine
