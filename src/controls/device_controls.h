// The keyboard and game-controller path to every control of the game, through the same
// components the touch screen uses: the gas and brake actions press and release the pedal buttons
// of the tilt controls, actions stand in for the up, down and left swipes and for the reset
// button, and the pause action pauses the game through the HUD's pause button, a second press
// leaving the pause as the pause menu's resume does. Steering needs nothing here: the device
// input turns the steering actions into a tilt reading. Which keys and buttons work which action
// is the bindings table handed to the input (controls/game_bindings.h).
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
    // Also called when a pause key goes down.
    std::function<void()> onPause;

    // A pause key went down this frame (set in this component's frame hook).
    bool pauseRequested() const { return pauseRequested_; }
    // What the pedal actions ask of the pedals right now.
    bool gasHeld() const { return gasHeld_; }
    bool brakeHeld() const { return brakeHeld_; }

protected:
    void OnFrame() override;

private:
    bool gasHeld_ = false, brakeHeld_ = false;
    // The pedal states last handed to the tilt controls; a change made while they were off
    // reaches them when they come back on.
    bool gasSent_ = false, brakeSent_ = false;
    bool pauseRequested_ = false;
};

}  // namespace Kestrel
