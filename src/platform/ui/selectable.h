// A widget the player acts on: by pointer (mouse, fingers), or by focus with the keyboard and pad.
// The layer delivers the input; a selectable keeps its look state (hovered, pressed, focused).
// `interactable` false, an inactive object or a disabled component takes nothing: presses pass
// through it to whatever lies below.
#pragma once

#include "platform/runtime/object.h"
#include "platform/ui/widget.h"

namespace Kestrel::Engine {

struct PointerEvent {
    int pointer = 0;   // UiLayer::kMousePointer or a finger's id
    Vec2 position;     // drawable pixels, origin top left
    Vec2 pressPosition;
};

class Selectable : public Widget {
public:
    bool interactable = true;
    // Explicit neighbours for the focus; unset (or hidden) ones fall back to the nearest widget
    // in that direction.
    Ref<Selectable> navUp, navDown, navLeft, navRight;

    bool hovered() const { return hovered_; }
    // Takes part in input now: interactable, enabled and shown.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Whether the focus may rest here (a scroll view only when nothing inside it can take it).
    virtual bool CanFocus() const { return IsInteractable(); }

    // ---- called by the layer
    virtual void OnPointerPress(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    // `inside`: released over this widget (a click), not after sliding off it.
    virtual void OnPointerRelease(const PointerEvent&, bool /*inside*/) {}
    // The press ended without a click: the widget went away, or a scroll view took the drag.
    virtual void OnPointerCancel(int /*pointer*/) {}
    virtual void OnSubmit() {}
    // Direction input while focused; true when the widget used it (a slider's left and right).
    virtual bool OnNavigate(NavDirection) { return false; }
    // Whether a drag that starts here may become a scroll of an enclosing scroll view.
    virtual bool yieldsDragToScroll() const { return true; }

protected:
    // The background colour for the present state, from the five looks.
    struct Looks {
        Color normal, hover, pressed, focused, disabled;
    };
    Color LookFor(const Looks& looks, bool pressed, bool focused) const;

private:
    friend class UiLayer;
    bool hovered_ = false;
};

}  // namespace Kestrel::Engine
