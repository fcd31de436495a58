#include "controls/device_controls.h"

#include "controls/car_tilt_controller.h"
#include "controls/game_bindings.h"
#include "platform/runtime/runtime.h"
#include "ui/main_game_ui.h"

namespace Kestrel {

void DeviceControls::OnFrame() {
    const Engine::Input& in = runtime().input();

    pauseRequested_ = in.GetActionDown(Actions::kPause);
    if (pauseRequested_) {
        if (onPause) onPause();
        // The HUD's own pause is what the game time tells: 0 while it holds.
        if (MainGameUI* ui = hud.get()) {
            if (runtime().time().timeScale == 0) {
                ui->OnResumeButtonClicked();
                ui->OnExitFromPause();
            } else {
                ui->OnPauseButtonClicked();
            }
        }
    }

    gasHeld_ = in.GetAction(Actions::kGas);
    brakeHeld_ = in.GetAction(Actions::kBrake);

    // The tilt controls ignore their buttons while off; what changed meanwhile is sent once they
    // are on again, so gas held through the count-down drives off at its end.
    if (!controls || !controls->isActiveAndEnabled()) return;
    if (gasHeld_ != gasSent_) {
        gasHeld_ ? controls->OnGasDown() : controls->OnGasUp();
        gasSent_ = gasHeld_;
    }
    if (brakeHeld_ != brakeSent_) {
        brakeHeld_ ? controls->OnBrakeDown() : controls->OnBrakeUp();
        brakeSent_ = brakeHeld_;
    }

    using Flick = CarTiltController::FlickDirection;
    if (in.GetActionDown(Actions::kShiftUp)) controls->OnFlick(Flick::up);
    if (in.GetActionDown(Actions::kShiftDown)) controls->OnFlick(Flick::down);
    if (in.GetActionDown(Actions::kCamera)) controls->OnFlick(Flick::left);
    if (in.GetActionDown(Actions::kReset)) controls->OnResetButtonClicked();
}

}  // namespace Kestrel
