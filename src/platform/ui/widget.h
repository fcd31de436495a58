// The base of every widget component: something with a look, drawn into its object's
// RectTransform. A widget object may carry several (a panel behind a scroll view); the dump
// names it after the most interactive one.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

class UiPainter;
class UiLayer;
class FontCache;

// In the dump's words; a higher value names the object when it carries several.
enum class WidgetKind : std::uint8_t { Panel, Image, Text, Button, Toggle, Slider, Scroll };
const char* WidgetKindName(WidgetKind kind);

// What a widget paints with: its rectangle in pixels and the canvas's scale.
struct PaintContext {
    UiPainter& painter;
    UiLayer& layer;
    FontCache& fonts;
    UiRect rect;         // drawable pixels
    float scale = 1;     // pixels per canvas unit
    UiRect units;        // the same rectangle in canvas units, as laid out
    bool focused = false;  // has the visible focus (keyboard or pad is in use)
};

class Widget : public Component {
public:
    virtual WidgetKind kind() const = 0;
    // Paints the widget; called once more in shadow mode when a DropShadow is on.
    virtual void Paint(PaintContext& ctx) = 0;
    // Paints over the widget's children (a scroll bar).
    virtual void PaintOver(PaintContext&) {}
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

protected:
    void OnCreate() override;
};

}  // namespace Kestrel::Engine
