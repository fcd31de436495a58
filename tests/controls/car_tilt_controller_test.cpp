/*
 * Gives the touch controls tilt, swipes and button calls, and reads the result from what they
 * drive: the car controller's targets, the camera's view flag and the player's relocation count.
 * Tilt and swipes are queued as input and take effect in the next frame, while the pedal, reset
 * and flick handlers are called directly. A reset needs a checkpoint to return to, hence At(0),
 * and a timer that has run for more than a second. The last test turns to the pedal highlights,
 * which follow the same controller targets.
 */
#include "controls/car_tilt_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "controls_scene.h"
#include "core/program.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel {
namespace {

using ControlsTesting::ControlsScene;
using Engine::Vec3;
using Flick = CarTiltController::FlickDirection;

// The limit itself, 0.05 on either side, still gives zero. Beyond it the tilt passes through
// whole: 0.06 stays 0.06 instead of becoming 0.01, and 1.5 is not cut to 1.
TEST(CarTiltController, TiltIsTheSteeringRateItselfAboveTheDeadZone) {
    ControlsScene s;
    const struct {
        float g;
        float steering;
    } cases[] = {{0.04f, 0}, {0.05f, 0}, {-0.05f, 0}, {0.06f, 0.06f}, {-0.5f, -0.5f}, {1.5f, 1.5f}, {0, 0}};
    for (const auto& c : cases) {
        s.Tilt(c.g);
        EXPECT_EQ(s.controller.steerRateTarget(), c.steering) << c.g << " g";
    }
}

// Angles run clockwise from straight up, with y growing upwards: 90 points right, -90 left and 180
// down.
Vec3 AtAngleFromUp(float length, float degrees) {
    const float r = degrees * Engine::kDeg2Rad;
    return {length * std::sin(r), length * std::cos(r), 0};
}

TEST(CarTiltController, RecognizesSwipesByTimeLengthAndAngle) {
    ControlsScene s;  // 1080 × 1920: the shortest swipe is 108 px
    const Vec3 start{400, 900, 0};
    // The slanted cases bracket the angle allowed around an axis. 15 and 19 degrees off pass, 25
    // does not; -90 + 15 is 15 degrees off left, and 180 - 19 is 19 degrees off down.
    const struct {
        Vec3 d;
        float seconds;
        std::optional<Flick> expected;
    } cases[] = {
        {{0, 100, 0}, 0.2f, std::nullopt},      // 100/1080 is under a tenth
        {{0, 120, 0}, 0.2f, Flick::up},
        {{0, 108, 0}, 0.2f, Flick::up},         // exactly a tenth still counts
        {{0, 107, 0}, 0.2f, std::nullopt},
        {AtAngleFromUp(200, 15), 0.2f, Flick::up},
        {AtAngleFromUp(200, -15), 0.2f, Flick::up},
        {AtAngleFromUp(200, 25), 0.2f, std::nullopt},
        {AtAngleFromUp(200, 45), 0.2f, std::nullopt},
        {{0, 900, 0}, 0.5f, std::nullopt},      // too slow, however long
        {{0, 300, 0}, 0.4f, Flick::up},         // exactly the longest time still counts
        {{0, -150, 0}, 0.1f, Flick::down},
        {{-150, 0, 0}, 0.1f, Flick::left},
        {{150, 0, 0}, 0.1f, Flick::right},
        {AtAngleFromUp(300, -90 + 15), 0.3f, Flick::left},
        {AtAngleFromUp(300, 180 - 19), 0.3f, Flick::down},
        {{0, 0, 0}, 0.05f, std::nullopt},       // a tap
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.tilt->RecognizeFlick(start, start + c.d, c.seconds), c.expected)
            << "d (" << c.d.x << ", " << c.d.y << ") in " << c.seconds << " s";
    }
    s.runtime->input().SetScreenSize(1920, 1080);  // landscape: the shorter side is still 1080
    EXPECT_EQ(s.tilt->RecognizeFlick(start, start + Vec3{0, 100, 0}, 0.2f), std::nullopt);
    // Measured against the width this would fail, since a tenth of 1920 is 192.
    EXPECT_EQ(s.tilt->RecognizeFlick(start, start + Vec3{0, 120, 0}, 0.2f), Flick::up);
}

TEST(CarTiltController, SwipesShiftUpAndDownAndRightDoesNothing) {
    ControlsScene s;
    s.Frame();
    ASSERT_EQ(s.controller.shiftTarget(), 1);
    // With the default 3 frames of 0.05 s the touch lasts 0.15 s, well inside the 0.4 s limit, and
    // its 300 px are well over the 108 px needed.
    s.Swipe({500, 500, 0}, {500, 800, 0});
    EXPECT_EQ(s.controller.shiftTarget(), 2);
    s.Swipe({500, 500, 0}, {500, 800, 0});
    EXPECT_EQ(s.controller.shiftTarget(), 3);
    s.Swipe({500, 800, 0}, {500, 500, 0});
    EXPECT_EQ(s.controller.shiftTarget(), 2);
    s.Swipe({200, 500, 0}, {800, 500, 0});
    EXPECT_EQ(s.controller.shiftTarget(), 2);
    EXPECT_FALSE(s.camera->subjective);
    // Held 0.45 s from touch-down to lift-off: a drag, not a swipe.
    s.Swipe({500, 500, 0}, {500, 900, 0}, 9, 0.05f);
    EXPECT_EQ(s.controller.shiftTarget(), 2);
}

// A press that the interface took (a thumb sliding off the gas button) is no swipe; the same
// stroke anywhere else is.
TEST(CarTiltController, APressThatLandedOnAWidgetIsNoSwipe) {
    for (bool onWidget : {true, false}) {
        ControlsScene s;
        Engine::UiLayer& ui = Engine::UiLayer::Of(*s.runtime);
        ui.SetScreen(1080, 1920);
        Engine::GameObject& canvas = Engine::Ui::CreateCanvas(*s.runtime, "HUD");
        Engine::Ui::AddButton(canvas, "gas", "", Engine::Anchor::TopLeft, {0, 0}, {1280, 300});
        s.Frame();
        const int finger = 4;
        // Screen pixels from the bottom left for the game, from the top left for the layer.
        const Vec3 from{500, onWidget ? 1800.0f : 800.0f, 0}, to = from - Vec3{0, 400, 0};
        // The layer must know of the press before the frame in which the game sees it, and under
        // the same finger number, or the two could not be matched. Flipping y turns 1800 into 120
        // px from the top, on the button, and 800 into 1120, clear of it.
        ui.PointerDown(finger, {from.x, 1920 - from.y});
        s.Queue([&](Engine::Input& in) { in.SetPointer(true, from, finger); });
        s.Frame(0.05f);
        ui.PointerUp(finger, {to.x, 1920 - to.y});
        s.Queue([&](Engine::Input& in) { in.SetPointer(false, to, finger); });
        s.Frame(0.05f);
        EXPECT_EQ(ui.PressLandedOnWidget(finger), onWidget);
        // The stroke runs 400 px downwards in both passes, so when it counts it shifts from 1 to
        // 0. Only the place where it began differs.
        EXPECT_EQ(s.controller.shiftTarget(), onWidget ? 1 : 0) << (onWidget ? "on the button" : "on the road");
    }
}

TEST(CarTiltController, SwipeLeftTogglesTheCockpitViewAndTheProfileKeepsTheChoice) {
    ControlsScene s(/*withProgram=*/true, /*subjectiveOption=*/true);
    s.Frame();
    EXPECT_TRUE(s.camera->subjective) << "taken from the profile before the first frame";
    Options& options = Program::global()->saveData().options;
    // The view starts as true from the profile, so three toggles give false, true, false.
    // `options` is a reference, so it shows what the controls write back after each swipe.
    const bool expected[] = {false, true, false};
    for (bool e : expected) {
        s.Swipe({800, 500, 0}, {300, 520, 0});
        EXPECT_EQ(s.camera->subjective, e);
        EXPECT_EQ(options.subjectiveCamera, e);
    }
}

TEST(CarTiltController, WithoutAProfileTheCameraKeepsItsViewAndTheSwipeStillToggles) {
    ControlsScene s;
    s.camera->subjective = true;
    s.Frame();
    EXPECT_TRUE(s.camera->subjective);
    s.Swipe({800, 500, 0}, {300, 520, 0});
    EXPECT_FALSE(s.camera->subjective);
}

// No frame runs between a call and its check: the handlers must set the targets at once.
TEST(CarTiltController, PedalButtonsSetTheTargets) {
    ControlsScene s;
    s.Frame();
    s.tilt->OnGasDown();
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f);
    s.tilt->OnBrakeDown();
    EXPECT_EQ(s.controller.brakeRateTarget(), 1.0f);
    s.tilt->OnGasUp();
    s.tilt->OnBrakeUp();
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.brakeRateTarget(), 0.0f);
}

TEST(CarTiltController, ResetRelocatesAtMostOncePerSecond) {
    ControlsScene s;
    // An eighth has an exact binary form, so 8 frames sum to 1.0 without rounding and 9 to 1.125.
    // With a step such as 0.1 the test could not tell "exactly one second" from "more than one".
    constexpr float kExact = 0.125f;  // adds up exactly
    s.At(0);  // a checkpoint to go back to
    s.tilt->timer = 0;
    s.runtime->RunFrames(8, kExact);  // 1 s exactly: not yet more than a second
    s.tilt->OnResetButtonClicked();
    EXPECT_EQ(s.player.relocationCount(), 0);
    s.Frame(kExact);
    s.tilt->OnResetButtonClicked();
    // The first click moves the car and sets the timer to zero, so the second, with no frame in
    // between, is refused.
    s.tilt->OnResetButtonClicked();
    EXPECT_EQ(s.player.relocationCount(), 1);
    EXPECT_EQ(s.tilt->timer, 0.0f);
    s.runtime->RunFrames(9, kExact);
    s.tilt->OnResetButtonClicked();
    EXPECT_EQ(s.player.relocationCount(), 2);
}

TEST(CarTiltController, WhileSwitchedOffNothingActsAndTheSteeringStays) {
    ControlsScene s;
    s.At(0);
    s.Tilt(0.3f);
    // 60 frames of 0.05 s bring the timer to about 3 s, so a reset refused below is due to the
    // switch and not to the waiting time.
    s.runtime->RunFrames(60, 0.05f);
    ASSERT_GT(s.tilt->timer, 1.0f);
    s.tilt->set_enabled(false);
    const float timer = s.tilt->timer;

    s.Tilt(-0.8f);
    s.Swipe({500, 500, 0}, {500, 800, 0});
    s.Swipe({800, 500, 0}, {300, 500, 0});
    // These calls bypass the frame update, so each handler has to check for itself that the
    // component is enabled.
    s.tilt->OnFlick(Flick::up);
    s.tilt->OnGasDown();
    s.tilt->OnBrakeDown();
    s.tilt->OnResetButtonClicked();
    // The last steering before the switch-off stays: neither the new tilt of -0.8 nor a return to
    // zero reaches the car.
    EXPECT_EQ(s.controller.steerRateTarget(), 0.3f);
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_FALSE(s.camera->subjective);
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.brakeRateTarget(), 0.0f);
    EXPECT_EQ(s.player.relocationCount(), 0);
    EXPECT_EQ(s.tilt->timer, timer) << "the reset timer stands while off";

    s.tilt->set_enabled(true);
    // The device is still tilted by -0.8 from before, so one frame is enough to pick it up without
    // queueing anything. The timer kept its value above a second, so the reset works straight away
    // too.
    s.Frame();
    EXPECT_EQ(s.controller.steerRateTarget(), -0.8f);
    s.tilt->OnResetButtonClicked();
    EXPECT_EQ(s.player.relocationCount(), 1);
}

TEST(InputStateShadow, HighlightsFollowThePedalTargetsWhileShown) {
    ControlsScene s;
    s.Frame();
    EXPECT_FALSE(s.gasShadow->enabled());
    EXPECT_FALSE(s.brakeShadow->enabled());
    const struct {
        bool show;
        float gas, brake;
        bool gasOn, brakeOn;
    } cases[] = {
        {false, 1, 1, false, false},
        {true, 1, 0, true, false},
        {true, 0.01f, 0.02f, false, true},  // just above 0.01 counts as held
        {true, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        s.shadow->show = c.show;
        s.controller.set_gasRateTarget(c.gas);
        s.controller.set_brakeRateTarget(c.brake);
        // A frame of zero length refreshes the highlights without simulated time passing between
        // setting the targets and checking them.
        s.runtime->Frame(0.0f);
        EXPECT_EQ(s.gasShadow->enabled(), c.gasOn) << c.show << " " << c.gas;
        EXPECT_EQ(s.brakeShadow->enabled(), c.brakeOn) << c.show << " " << c.brake;
    }
}

}  // namespace
}  // namespace Kestrel
