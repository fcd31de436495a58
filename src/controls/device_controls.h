// The pedals and the keyboard and game-controller path to every control of the game, through the
// same handlers the touch screen's buttons use. The gas and brake pedals are held while a bound
// key, button or trigger, or the on-screen pedal button, holds them: one place decides, so a key
// and a thumb never fight, and a pedal held while the controls are off (the count-down) reaches
// them the moment they come on. Actions stand in for the up, down and left swipes and for the reset
// button, and the pause action opens the HUD's pause menu or, while it is open, leaves it as its
// resume button does. Steering needs nothing here: the device input turns the steering actions
// into a tilt reading. Which keys and buttons work which action is the bindings table handed to
// the input (controls/game_bindings.h).
#pragma once

#include <functional>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class Button; }

namespace Kestrel {

class CarTiltController;
class MainGameUI;

class DeviceControls : public Engine::Component {
public:
    Engine::Ref<CarTiltController> controls;
    Engine::Ref<MainGameUI> hud;  // the pause action's target; none: it only raises the request
    // The on-screen pedals (none: keys, buttons and triggers alone).
    Engine::Ref<Engine::Button> gasButton;
    Engine::Ref<Engine::Button> brakeButton;
    // Also called when a pause key goes down.
    std::function<void()> onPause;

    // A pause key went down this frame (set in this component's frame hook).
    bool pauseRequested() const { return pauseRequested_; }
    // What the pedal actions and buttons ask of the pedals right now.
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
    // The game was paused when the last frame ended: a key that closed the menu this frame (Esc,
    // pad B as its back action) neither opens it again nor works the car.
    bool wasPaused_ = false;
};

}  // namespace Kestrel
