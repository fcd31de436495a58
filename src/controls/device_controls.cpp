#include "controls/device_controls.h"

#include "controls/car_tilt_controller.h"
#include "controls/game_bindings.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "ui/main_game_ui.h"

namespace Kestrel {

namespace {
bool Held(const Engine::Ref<Engine::Button>& button) {
    const Engine::Button* b = button.get();
    return b && b->held();
}
}  // namespace

void DeviceControls::OnFrame() {
    const Engine::Input& in = runtime().input();
    // The HUD's own pause is what the game time tells: 0 while it holds.
    const bool paused = runtime().time().timeScale == 0;
    const bool settling = paused || wasPaused_;

    pauseRequested_ = in.GetActionDown(Actions::kPause);
    if (pauseRequested_) {
        if (onPause) onPause();
        if (MainGameUI* ui = hud.get()) {
            if (paused) {
                ui->OnResumeButtonClicked();  // as the menu's resume button does
                ui->OnExitFromPause();
            } else if (!wasPaused_) {
                ui->OnPauseButtonClicked();
            }
        }
    }
    wasPaused_ = runtime().time().timeScale == 0;

    gasHeld_ = in.GetAction(Actions::kGas) || Held(gasButton);
    brakeHeld_ = in.GetAction(Actions::kBrake) || Held(brakeButton);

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
    if (settling) return;

    using Flick = CarTiltController::FlickDirection;
    if (in.GetActionDown(Actions::kShiftUp)) controls->OnFlick(Flick::up);
    if (in.GetActionDown(Actions::kShiftDown)) controls->OnFlick(Flick::down);
    if (in.GetActionDown(Actions::kCamera)) controls->OnFlick(Flick::left);
    if (in.GetActionDown(Actions::kReset)) controls->OnResetButtonClicked();
}

}  // namespace Kestrel
