/*
 * Polls the axes and keys every frame and passes them to the controller as targets, leaving
 * smoothing and gear limits to it.
 */
#include "vehicle/player_car_input.h"

#include "platform/runtime/runtime.h"
#include "vehicle/car_controller.h"

namespace Corvid::Vehicle {

void PlayerCarInput::OnFrame() {
    const Engine::Input& input = runtime().input();
    const float vertical = input.GetAxis("Vertical");
    controller->set_gasRateTarget(vertical);
    controller->set_brakeRateTarget(-vertical);  // the negative gas target is clamped away downstream
    controller->set_handBrakeRateTarget(input.GetKey(Engine::Key::Space) ? 1.0f : 0.0f);
    controller->set_steerRateTarget(input.GetAxis("Horizontal"));
    // Stepping from shiftTarget lets a second press during a change count: 2 to 3 becomes 4,
    // although the engaged gear is still 0.
    if (input.GetKeyDown(Engine::Key::LeftShift))
        controller->Shift(controller->shiftTarget() + 1);
    else if (input.GetKeyDown(Engine::Key::LeftControl))
        controller->Shift(controller->shiftTarget() - 1);
}

}  // namespace Corvid::Vehicle
