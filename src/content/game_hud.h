// The game scene's HUD: a canvas laid out for 1280x720 and anchored to the screen's corners and
// centre, with MainGameUI on it and every widget named after its field (speed, gear, whileGame,
// arcadeUI ... count, timeExtended, finish, result, exitDialog, pausedUI, gas, brake), the buttons
// no field names (pauseButton, resetButton, resumeButton, retryButton, backToTitleButton) and the
// key hints. The on-screen pedals work through DeviceControls, reset through the tilt controls,
// and the pedals carry the drop shadows InputStateShadow switches.
#pragma once

namespace Kestrel::Engine { class Scene; }

namespace Kestrel {
class CarTiltController;
class DeviceControls;
class InputStateShadow;
class MainGameUI;
}  // namespace Kestrel

namespace Kestrel::Content {

// What the HUD's buttons work.
struct HudControls {
    CarTiltController& tilt;
    DeviceControls& keys;
    InputStateShadow& shadow;
};

// Builds the HUD canvas into `scene`; the caller sets the session, car and controller references
// of the returned component (body, drivetrain, manager, controller).
MainGameUI& BuildGameHud(Engine::Scene& scene, const HudControls& controls);

}  // namespace Kestrel::Content
