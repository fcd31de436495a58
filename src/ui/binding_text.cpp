/*
 * Puts bindings into words for the screen. One function each names a key, a button and an axis,
 * falling back on the engine's own name for values without special wording. KeysText and PadText
 * collect those names for a whole action and pass them through Join, which makes a single line of
 * them. No state is kept.
 */
#include "ui/binding_text.h"

#include <algorithm>
#include <vector>

namespace Kestrel {

using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::Key;

// Only the keys listed here have wording of their own; the rest show the engine's name, so a new
// key works without an entry.
std::string KeyDisplayName(Key key) {
    switch (key) {
        case Key::Escape: return "Esc";
        case Key::Return: return "Enter";
        case Key::Up: return "Up arrow";
        case Key::Down: return "Down arrow";
        case Key::Left: return "Left arrow";
        case Key::Right: return "Right arrow";
        default: return std::string(Engine::KeyName(key));
    }
}

// There is no default case, so a compiler that warns about unhandled enumerators will point out a
// new button. The return after the switch serves values outside the list.
std::string ButtonDisplayName(GamepadButton button) {
    switch (button) {
        case GamepadButton::A: return "A";
        case GamepadButton::B: return "B";
        case GamepadButton::X: return "X";
        case GamepadButton::Y: return "Y";
        case GamepadButton::Back: return "Back";
        case GamepadButton::Guide: return "Guide";
        case GamepadButton::Start: return "Start";
        case GamepadButton::LeftStick: return "Left stick press";
        case GamepadButton::RightStick: return "Right stick press";
        case GamepadButton::LeftShoulder: return "LB";
        case GamepadButton::RightShoulder: return "RB";
        case GamepadButton::DPadUp: return "D-pad up";
        case GamepadButton::DPadDown: return "D-pad down";
        case GamepadButton::DPadLeft: return "D-pad left";
        case GamepadButton::DPadRight: return "D-pad right";
        case GamepadButton::Misc1: return "Share";
        case GamepadButton::Paddle1: return "Paddle 1";
        case GamepadButton::Paddle2: return "Paddle 2";
        case GamepadButton::Paddle3: return "Paddle 3";
        case GamepadButton::Paddle4: return "Paddle 4";
        case GamepadButton::Touchpad: return "Touchpad";
    }
    return std::string(Engine::GamepadButtonName(button));
}

// X and Y of a stick give the same name on purpose, and Join then shows it once. Only the axis
// itself is named, no other part of the binding.
std::string AxisDisplayName(const Engine::AxisBinding& axis) {
    switch (axis.axis) {
        case GamepadAxis::LeftX:
        case GamepadAxis::LeftY: return "Left stick";
        case GamepadAxis::RightX:
        case GamepadAxis::RightY: return "Right stick";
        case GamepadAxis::LeftTrigger: return "Left trigger";
        case GamepadAxis::RightTrigger: return "Right trigger";
    }
    return std::string(Engine::GamepadAxisName(axis.axis));
}

namespace {

// Keeps the order of first appearance: "Left stick", "", "LB", "Left stick" becomes "Left stick,
// LB".
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        // The address difference is the index of p, which works only because p refers into the
        // vector itself and is not a copy. The search covers just the entries before p, so p does
        // not find itself, and getting the end of that range back means it is new.
        if (p.empty() || std::find(parts.begin(), parts.begin() + (&p - parts.data()), p) != parts.begin() + (&p - parts.data()))
            continue;  // each name once: both halves of a stick name the same stick
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

}  // namespace

std::string KeysText(const Engine::ActionBinding& action) {
    std::vector<std::string> parts;
    for (Key k : action.keys) parts.push_back(KeyDisplayName(k));
    return Join(parts);
}

// Buttons and axes go through one Join, so a name is shown once even across the two groups. An
// action without pad bindings gives an empty string, which ControlsPage::Refresh relies on to
// leave its line blank.
std::string PadText(const Engine::ActionBinding& action) {
    std::vector<std::string> parts;
    for (GamepadButton b : action.buttons) parts.push_back(ButtonDisplayName(b));
    for (const Engine::AxisBinding& a : action.axes) parts.push_back(AxisDisplayName(a));
    return Join(parts);
}

}  // namespace Kestrel
