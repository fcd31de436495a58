// The game's actions and what works them by default: the table that the game hands to the input
// layer (Input::SetBindings) at start-up. DeviceControls reads the actions, the device input
// leans its tilt on "Horizontal" and sets the named axes "Horizontal" and "Vertical", which the
// keyboard path of the car (PlayerCarInput) reads.
//
//   gas         Up, W, right trigger         shift up    E, gamepad Y, right shoulder
//   brake       Down, S, left trigger        shift down  Q, gamepad X, left shoulder
//   steer left  Left, A, d-pad left, stick   reset       R, gamepad B
//   steer right Right, D, d-pad right, stick camera      C, gamepad Back
//   pause       Escape, P, gamepad Start
#pragma once

#include <string_view>

#include "platform/runtime/input_bindings.h"

namespace Kestrel {

namespace Actions {
inline constexpr std::string_view kGas = "Gas";
inline constexpr std::string_view kBrake = "Brake";
inline constexpr std::string_view kSteerLeft = "SteerLeft";
inline constexpr std::string_view kSteerRight = "SteerRight";
inline constexpr std::string_view kShiftUp = "ShiftUp";
inline constexpr std::string_view kShiftDown = "ShiftDown";
inline constexpr std::string_view kCamera = "Camera";
inline constexpr std::string_view kReset = "Reset";
inline constexpr std::string_view kPause = "Pause";
}  // namespace Actions

Engine::InputBindings DefaultBindings();

}  // namespace Kestrel
