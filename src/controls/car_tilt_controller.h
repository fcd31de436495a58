// The player's controls on a phone or tablet: tilting steers, two on-screen buttons are the
// pedals, a reset button puts the car back on the road, and short swipes shift up (up), shift down
// (down) and switch between chase and cockpit camera (left). While the component is disabled
// (count-down, pause, finish) it neither steers nor reads swipes, and its button handlers do
// nothing. A press that lands on a widget of the interface (a pedal, the pause button) is the
// widget's and never a swipe.
#pragma once

#include <optional>

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class CarController;
class VehicleCamera;
}  // namespace Corvid::Vehicle

namespace Kestrel {

class Player;

class CarTiltController : public Engine::Component {
public:
    enum class FlickDirection { up = 0, down = 1, right = 2, left = 3 };

    Engine::Ref<Corvid::Vehicle::CarController> controller;
    Engine::Ref<Player> player;
    Engine::Ref<Corvid::Vehicle::VehicleCamera> vehicleCamera;
    float minFlickScreenRate = 0.1f;  // shortest swipe, share of the shorter screen side
    float maxFlickTime = 0.4f;        // s: longer touches are drags, not swipes
    float maxFlickAngle = 20.0f;      // degrees off the axis; diagonals are ignored
    float tiltDeadThreshold = 0.05f;  // g: a phone held by hand is never quite level
    float resetTime = 1.0f;           // s between two resets, so one tap never resets twice
    float timer = 0;                  // s since the last reset, counted while enabled
    Engine::Vec3 touchStartPos;       // px, where the current touch began
    Engine::Vec3 touchEndPos;         // px, where the last touch ended
    float slideTime = 0;              // s since the current touch began

    // Classifies a touch from `start` to `end` (screen pixels, origin bottom left) lasting
    // `elapsedTime` seconds; nothing for a touch too slow, too short or too diagonal.
    std::optional<FlickDirection> RecognizeFlick(Engine::Vec3 start, Engine::Vec3 end, float elapsedTime) const;
    void OnFlick(FlickDirection direction);

    // On-screen buttons.
    void OnGasDown();
    void OnGasUp();
    void OnBrakeDown();
    void OnBrakeUp();
    void OnResetButtonClicked();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool pressOnWidget_ = false;  // the primary pointer's present press landed on a widget
};

}  // namespace Kestrel
