/*
 * Picks a look by fixed priority: disabled, pressed, focused, hover, then normal, so a pressed
 * widget under the pointer looks pressed.
 */
#include "platform/ui/selectable.h"

namespace Kestrel::Engine {

Color Selectable::LookFor(const Looks& looks, bool pressed, bool focused) const {
    if (!interactable) return looks.disabled;
    if (pressed) return looks.pressed;
    if (focused) return looks.focused;
    if (hovered_) return looks.hover;
    return looks.normal;
}

}  // namespace Kestrel::Engine
