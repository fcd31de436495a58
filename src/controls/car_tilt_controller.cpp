/*
 * Turns device input into calls on the car controller. Each frame passes the tilt on as steering
 * and follows the pointer: a press stores the start point and restarts the clock, and the release
 * hands both points and the elapsed time to RecognizeFlick, whose result OnFlick carries out. The
 * pedal, reset and flick handlers can also be called from outside the frame hook, so each checks
 * for itself that the component is active.
 */
#include "controls/car_tilt_controller.h"

#include <algorithm>
#include <cmath>

#include "controls/vehicle_camera.h"
#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"
#include "routing/player.h"
#include "vehicle/car_controller.h"

namespace Kestrel {

namespace {
// The screen's directions (pixels, y up).
constexpr Engine::Vec3 kUp{0, 1, 0};
constexpr Engine::Vec3 kDown{0, -1, 0};
constexpr Engine::Vec3 kLeft{-1, 0, 0};
constexpr Engine::Vec3 kRight{1, 0, 0};
}  // namespace

void CarTiltController::OnStart() {
    if (Program* program = Program::global(); program && vehicleCamera)
        vehicleCamera->subjective = program->saveData().options.subjectiveCamera;
}

void CarTiltController::OnFrame() {
    const Engine::Input& input = runtime().input();
    const float x = input.acceleration().x;
    // The threshold gates the reading but is not subtracted from it: at 0.05 a tilt of 0.04 steers
    // 0, while 0.06 steers the full 0.06.
    controller->InputSteering(std::fabs(x) > tiltDeadThreshold ? x : 0.0f);

    // A press that landed on a widget (a pedal, the pause button) is the interface's, not a swipe.
    if (input.pointerDown()) {
        const Engine::UiLayer* ui = runtime().FindService<Engine::UiLayer>();
        // Kept until the next press, so a release is judged by where its press landed, even if the
        // finger has since left the widget.
        pressOnWidget_ = ui && input.pointerId() != Engine::Input::kUnsharedPointer && ui->PressLandedOnWidget(input.pointerId());
        if (!pressOnWidget_) {
            slideTime = 0;
            touchStartPos = input.pointerPosition();
        }
    }
    if (input.pointerUp() && !pressOnWidget_) {
        touchEndPos = input.pointerPosition();
        if (auto direction = RecognizeFlick(touchStartPos, touchEndPos, slideTime)) OnFlick(*direction);
    }

    const float dt = runtime().time().deltaTime;
    // Advanced after the release test, so the time judged leaves out the releasing frame's own
    // delta.
    slideTime += dt;
    timer += dt;
}

std::optional<CarTiltController::FlickDirection> CarTiltController::RecognizeFlick(Engine::Vec3 start, Engine::Vec3 end,
                                                                                    float elapsedTime) const {
    if (elapsedTime > maxFlickTime) return std::nullopt;
    const Engine::Input& input = runtime().input();
    const float shorterSide = static_cast<float>(std::min(input.screenWidth(), input.screenHeight()));
    // Without a screen size every touch, a tap included, would pass the length test.
    if (!(shorterSide > 0)) return std::nullopt;
    const Engine::Vec3 d = end - start;
    // On a 1080 x 1920 screen at a rate of 0.1, a swipe needs at least 108 pixels.
    if (d.Length() / shorterSide < minFlickScreenRate) return std::nullopt;
    // With 20 degrees, (30, 100) lies about 17 off vertical and counts as up; (50, 100) lies about
    // 27 off and matches no direction.
    if (Engine::Angle(d, kUp) < maxFlickAngle) return FlickDirection::up;
    if (Engine::Angle(d, kDown) < maxFlickAngle) return FlickDirection::down;
    if (Engine::Angle(d, kLeft) < maxFlickAngle) return FlickDirection::left;
    if (Engine::Angle(d, kRight) < maxFlickAngle) return FlickDirection::right;
    return std::nullopt;
}

void CarTiltController::OnFlick(FlickDirection direction) {
    if (!isActiveAndEnabled()) return;
    switch (direction) {
        case FlickDirection::up: controller->Shift(); break;
        case FlickDirection::down: controller->Unshift(); break;
        case FlickDirection::left: {
            const bool subjective = !vehicleCamera->subjective;
            vehicleCamera->subjective = subjective;
            // Reaches the file with the next profile save.
            if (Program* program = Program::global()) program->saveData().options.subjectiveCamera = subjective;
            break;
        }
        case FlickDirection::right: break;
    }
}

void CarTiltController::OnGasDown() {
    // A press while disabled is dropped here, not stored; DeviceControls keeps the held state and
    // sends it once the component is active.
    if (isActiveAndEnabled()) controller->InputGas(1);
}

void CarTiltController::OnGasUp() {
    if (isActiveAndEnabled()) controller->InputGas(0);
}

void CarTiltController::OnBrakeDown() {
    if (isActiveAndEnabled()) controller->InputBrake(1);
}

void CarTiltController::OnBrakeUp() {
    if (isActiveAndEnabled()) controller->InputBrake(0);
}

void CarTiltController::OnResetButtonClicked() {
    // The timer starts at 0, so the first reset also has to wait out resetTime.
    if (!isActiveAndEnabled() || !(timer > resetTime)) return;
    timer = 0;
    player->Relocate();
}

}  // namespace Kestrel
