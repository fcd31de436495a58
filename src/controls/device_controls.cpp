#include "controls/device_controls.h"

#include "controls/car_tilt_controller.h"
#include "platform/runtime/runtime.h"
#include "ui/main_game_ui.h"

namespace Kestrel {

namespace {
using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::Key;

bool AnyKeyDown(const Engine::Input& in, std::initializer_list<Key> keys, std::initializer_list<GamepadButton> buttons) {
    for (Key k : keys)
        if (in.GetKeyDown(k)) return true;
    for (GamepadButton b : buttons)
        if (in.GetButtonDown(b)) return true;
    return false;
}

// A trigger pressed past `press` stays pressed until it falls below `release`.
bool TriggerHeld(bool wasHeld, float value, float press, float release) {
    return wasHeld ? value >= release : value >= press;
}
}  // namespace

void DeviceControls::OnFrame() {
    const Engine::Input& in = runtime().input();

    pauseRequested_ = AnyKeyDown(in, {Key::Escape, Key::P}, {GamepadButton::Start});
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

    gasTrigger_ = TriggerHeld(gasTrigger_, in.GetGamepadAxis(GamepadAxis::RightTrigger), triggerPressThreshold,
                              triggerReleaseThreshold);
    brakeTrigger_ = TriggerHeld(brakeTrigger_, in.GetGamepadAxis(GamepadAxis::LeftTrigger), triggerPressThreshold,
                                triggerReleaseThreshold);
    gasHeld_ = in.GetKey(Key::Up) || in.GetKey(Key::W) || gasTrigger_;
    brakeHeld_ = in.GetKey(Key::Down) || in.GetKey(Key::S) || brakeTrigger_;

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
    if (AnyKeyDown(in, {Key::E}, {GamepadButton::Y, GamepadButton::RightShoulder})) controls->OnFlick(Flick::up);
    if (AnyKeyDown(in, {Key::Q}, {GamepadButton::X, GamepadButton::LeftShoulder})) controls->OnFlick(Flick::down);
    if (AnyKeyDown(in, {Key::C}, {GamepadButton::Back})) controls->OnFlick(Flick::left);
    if (AnyKeyDown(in, {Key::R}, {GamepadButton::B})) controls->OnResetButtonClicked();
}

}  // namespace Kestrel
