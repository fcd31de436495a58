// Rebinding one slot of the bindings table to a new key or game-controller button, the way a
// controls page does it: a key (or button) that another action already uses is swapped with the
// slot's old one, so that no action silently loses what works it. Where the slot was empty there
// is nothing to give back: the key moves if the other action keeps another key, and the change is
// refused if it was that action's only one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/input_bindings.h"

namespace Kestrel::Engine {

struct Rebinding {
    enum class Outcome {
        Unchanged,  // the slot already had it
        Assigned,   // nobody else had it (or it moved within the same action)
        Swapped,    // `other` had it and got the slot's old one instead
        Moved,      // `other` had it, keeps its other keys or buttons, and lost this one
        Refused,    // it is `other`'s only key or button, and the slot had none to give back
    };
    Outcome outcome = Outcome::Unchanged;
    std::string other;  // the action it was taken from (Swapped, Moved, Refused)
};

// `slot` counts the action's keys (or buttons) from 0; a slot past the end appends. Throws
// std::invalid_argument for an action the table does not have.
Rebinding AssignKey(InputBindings& bindings, std::string_view action, std::size_t slot, Key key);
Rebinding AssignButton(InputBindings& bindings, std::string_view action, std::size_t slot, GamepadButton button);

}  // namespace Kestrel::Engine
