// Keys, game-controller buttons and axes in words a player reads on screen ("Up", "Esc",
// "D-pad left", "RB", "Right trigger"), and an action's whole binding in one line.
#pragma once

#include <string>

#include "platform/runtime/input_bindings.h"

namespace Kestrel {

std::string KeyDisplayName(Engine::Key key);
std::string ButtonDisplayName(Engine::GamepadButton button);
// A stick's half names the stick alone ("Left stick"); a trigger is "Right trigger".
std::string AxisDisplayName(const Engine::AxisBinding& axis);

// "Up, W", "" for none.
std::string KeysText(const Engine::ActionBinding& action);
// Buttons, then axes: "Y, RB", "Right trigger".
std::string PadText(const Engine::ActionBinding& action);

}  // namespace Kestrel
