// Which keys, game-controller buttons and axes work which action of a game: data that the game
// hands to the input layer (Input::SetBindings), which answers for each action whether it is
// held, went down this frame, and how far it is pushed. The runtime names no action itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/input_keys.h"

namespace Kestrel::Engine {

// One half of a controller axis working an action, with a press point and a lower release point
// so that an axis resting near the press point does not chatter.
struct AxisBinding {
    GamepadAxis axis = GamepadAxis::LeftX;
    float direction = 1;      // +1: the positive half works it (right, up, a pulled trigger); -1 the negative
    float pressAt = 0.5f;     // share of the half's travel: half-way, so a resting finger never presses
    float releaseAt = 0.3f;   // lets go below a third: a trigger held near the press point stays pressed
};

struct ActionBinding {
    std::string action;  // the game's name for it ("Gas", "Pause")
    std::vector<Key> keys;
    std::vector<GamepadButton> buttons;
    std::vector<AxisBinding> axes;
};

// A named axis in -1..1 made of two actions: the positive one's push minus the negative one's.
struct NamedAxisBinding {
    std::string name;      // "Horizontal"
    std::string positive;  // "SteerRight"
    std::string negative;  // "SteerLeft"
};

struct InputBindings {
    std::vector<ActionBinding> actions;
    // Set by the device input every poll from the actions' keys, buttons and axes.
    std::vector<NamedAxisBinding> namedAxes;
    // The named axis a device without an accelerometer leans into a tilt reading (empty: none).
    std::string tiltAxis;

    const ActionBinding* FindAction(std::string_view action) const {
        for (const ActionBinding& a : actions)
            if (a.action == action) return &a;
        return nullptr;
    }
    const NamedAxisBinding* FindNamedAxis(std::string_view name) const {
        for (const NamedAxisBinding& a : namedAxes)
            if (a.name == name) return &a;
        return nullptr;
    }
};

}  // namespace Kestrel::Engine
