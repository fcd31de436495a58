#include "controls/input_state_shadow.h"

#include "platform/runtime/drop_shadow.h"
#include "vehicle/car_controller.h"

namespace Kestrel {

namespace {
// A pedal target above this counts as held.
constexpr float kHeldTarget = 0.01f;
}  // namespace

// A scene without the pedal buttons (headless) simply has no effects to switch.
void InputStateShadow::OnStart() {
    if (gas) gas->set_enabled(false);
    if (brake) brake->set_enabled(false);
}

void InputStateShadow::OnFrame() {
    if (gas) gas->set_enabled(show && controller->gasRateTarget() > kHeldTarget);
    if (brake) brake->set_enabled(show && controller->brakeRateTarget() > kHeldTarget);
}

}  // namespace Kestrel
