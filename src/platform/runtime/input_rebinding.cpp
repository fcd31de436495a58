/*
 * Gives a slot of one action a new key or button and settles the matter with whichever actions
 * already use it. Both public functions run the same template, told by a member pointer which list
 * to work on. It first deals with the action's own list, then looks for a reason to refuse, and
 * only then edits the table, so a refusal leaves the bindings untouched.
 */
#include "platform/runtime/input_rebinding.h"

#include <algorithm>
#include <stdexcept>

namespace Kestrel::Engine {

namespace {

template <class T>
Rebinding Assign(InputBindings& bindings, std::string_view action, std::size_t slot, T value,
                 std::vector<T> ActionBinding::*list) {
    auto self = std::find_if(bindings.actions.begin(), bindings.actions.end(),
                             [&](const ActionBinding& a) { return a.action == action; });
    if (self == bindings.actions.end()) throw std::invalid_argument("no action \"" + std::string(action) + "\" to rebind");
    std::vector<T>& mine = (*self).*list;
    // Any slot past the end means append: slot 7 of an action with two keys becomes 2, which holds
    // no old value.
    slot = std::min(slot, mine.size());
    // A plain flag and value rather than an optional: g++ 12 warns falsely about optional enums here.
    const bool hasOld = slot < mine.size();
    const T old = hasOld ? mine[slot] : value;
    if (hasOld && old == value) return {};

    // Within the action itself: the two slots trade places.
    if (auto it = std::find(mine.begin(), mine.end(), value); it != mine.end()) {
        if (hasOld) std::iter_swap(it, mine.begin() + static_cast<std::ptrdiff_t>(slot));
        else {
            // Appending a value the action already has moves it to the end instead of doubling it:
            // W, Up with W appended becomes Up, W.
            mine.erase(it);
            mine.push_back(value);
        }
        return {Rebinding::Outcome::Assigned, {}};
    }

    // Refused before anything changes: an action would be left with nothing of this kind.
    for (const ActionBinding& other : bindings.actions) {
        const std::vector<T>& theirs = other.*list;
        const bool has = std::find(theirs.begin(), theirs.end(), value) != theirs.end();
        // The other action can take the old value only if it does not have it yet, or it would
        // list it twice.
        const bool takesOld = hasOld && std::find(theirs.begin(), theirs.end(), old) == theirs.end();
        if (&other != &*self && has && !takesOld && theirs.size() == 1) return {Rebinding::Outcome::Refused, other.action};
    }

    Rebinding result{Rebinding::Outcome::Assigned, {}};
    // Every other action holding the value gives it up; if there are several, the result names the
    // last one.
    for (ActionBinding& other : bindings.actions) {
        if (&other == &*self) continue;
        std::vector<T>& theirs = other.*list;
        auto it = std::find(theirs.begin(), theirs.end(), value);
        if (it == theirs.end()) continue;
        if (hasOld && std::find(theirs.begin(), theirs.end(), old) == theirs.end()) {
            *it = old;
            result = {Rebinding::Outcome::Swapped, other.action};
        } else {
            // Reached with an old value too: if the slot held A and the other action has B and A,
            // assigning B leaves the other with A alone.
            theirs.erase(it);
            result = {Rebinding::Outcome::Moved, other.action};
        }
    }
    if (hasOld) mine[slot] = value;
    else mine.push_back(value);
    return result;
}

}  // namespace

Rebinding AssignKey(InputBindings& bindings, std::string_view action, std::size_t slot, Key key) {
    return Assign(bindings, action, slot, key, &ActionBinding::keys);
}

Rebinding AssignButton(InputBindings& bindings, std::string_view action, std::size_t slot, GamepadButton button) {
    return Assign(bindings, action, slot, button, &ActionBinding::buttons);
}

}  // namespace Kestrel::Engine
