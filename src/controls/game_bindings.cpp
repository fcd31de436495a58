#include "controls/game_bindings.h"

namespace Kestrel {

using Engine::AxisBinding;
using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::Key;

Engine::InputBindings DefaultBindings() {
    // A pedal is pressed half-way down its trigger and lets go below a third: a resting finger
    // never presses, and a trigger held near the press point does not chatter.
    const AxisBinding rightTrigger{.axis = GamepadAxis::RightTrigger, .direction = 1, .pressAt = 0.5f, .releaseAt = 0.3f};
    const AxisBinding leftTrigger{.axis = GamepadAxis::LeftTrigger, .direction = 1, .pressAt = 0.5f, .releaseAt = 0.3f};
    // The stick steers by how far it is pushed; as a button it would press half-way out.
    const AxisBinding stickRight{.axis = GamepadAxis::LeftX, .direction = 1};
    const AxisBinding stickLeft{.axis = GamepadAxis::LeftX, .direction = -1};

    Engine::InputBindings b;
    b.actions = {
        {std::string(Actions::kGas), {Key::Up, Key::W}, {}, {rightTrigger}},
        {std::string(Actions::kBrake), {Key::Down, Key::S}, {}, {leftTrigger}},
        {std::string(Actions::kSteerLeft), {Key::Left, Key::A}, {GamepadButton::DPadLeft}, {stickLeft}},
        {std::string(Actions::kSteerRight), {Key::Right, Key::D}, {GamepadButton::DPadRight}, {stickRight}},
        {std::string(Actions::kShiftUp), {Key::E}, {GamepadButton::Y, GamepadButton::RightShoulder}, {}},
        {std::string(Actions::kShiftDown), {Key::Q}, {GamepadButton::X, GamepadButton::LeftShoulder}, {}},
        {std::string(Actions::kCamera), {Key::C}, {GamepadButton::Back}, {}},
        {std::string(Actions::kReset), {Key::R}, {GamepadButton::B}, {}},
        {std::string(Actions::kPause), {Key::Escape, Key::P}, {GamepadButton::Start}, {}},
    };
    b.namedAxes = {
        {"Horizontal", std::string(Actions::kSteerRight), std::string(Actions::kSteerLeft)},
        {"Vertical", std::string(Actions::kGas), std::string(Actions::kBrake)},
    };
    b.tiltAxis = "Horizontal";
    return b;
}

}  // namespace Kestrel
