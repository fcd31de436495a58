// The keyboard and game-controller path to every control of the game, through the same
// components the touch screen uses: gas and brake keys press and release the pedal buttons of
// the tilt controls, keys stand in for the up, down and left swipes and for the reset button, and
// pause keys pause the game through the HUD's pause button, and a second press leaves the pause
// as the pause menu's resume does. Steering needs nothing here: the device input turns the
// steering keys and the stick into a tilt reading.
//
//   gas     Up, W, right trigger        shift up    E, gamepad Y, right shoulder
//   brake   Down, S, left trigger       shift down  Q, gamepad X, left shoulder
//   reset   R, gamepad B                camera      C, gamepad Back
//   pause   Escape, P, gamepad Start
#pragma once

#include <functional>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class CarTiltController;
class MainGameUI;

class DeviceControls : public Engine::Component {
public:
    Engine::Ref<CarTiltController> controls;
    Engine::Ref<MainGameUI> hud;  // the pause keys' target; none: they only raise the request
    // Share of full trigger travel that presses a pedal: half-way, so a resting finger never does.
    float triggerPressThreshold = 0.5f;
    // Lower than the press point, so a trigger held near it does not chatter.
    float triggerReleaseThreshold = 0.3f;
    // Also called when a pause key goes down.
    std::function<void()> onPause;

    // A pause key went down this frame (set in this component's frame hook).
    bool pauseRequested() const { return pauseRequested_; }
    // What the keys and triggers ask of the pedals right now.
    bool gasHeld() const { return gasHeld_; }
    bool brakeHeld() const { return brakeHeld_; }

protected:
    void OnFrame() override;

private:
    bool gasHeld_ = false, brakeHeld_ = false;
    // The pedal states last handed to the tilt controls; a change made while they were off
    // reaches them when they come back on.
    bool gasSent_ = false, brakeSent_ = false;
    bool gasTrigger_ = false, brakeTrigger_ = false;
    bool pauseRequested_ = false;
};

}  // namespace Kestrel
