/*
 * Sends key, pad button and trigger changes through the default bindings to DeviceControls and
 * checks what reaches the car, the camera, the player and the pause handling. Driving actions pass
 * through the tilt controls, so switching those off blocks them, while pause requests still get
 * through. Pedals follow what is held and catch up when the controls come back; shifts, camera and
 * reset act on the press alone and are lost if it comes while the controls are off.
 */
#include "controls/device_controls.h"

#include <gtest/gtest.h>

#include "controls/game_bindings.h"
#include "controls_scene.h"
#include "ui/main_game_ui.h"

namespace Kestrel {
namespace {

using ControlsTesting::ControlsScene;
using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::Input;
using Engine::Key;

// Adds DeviceControls to the touch scene and runs one frame, so a test starts with the components
// already updated once. `pauses` counts the calls of `onPause`. That callback holds the scene's
// address, so a scene must stay where it was built.
struct DeviceScene : ControlsScene {
    DeviceControls* keys = nullptr;
    int pauses = 0;

    DeviceScene() {
        runtime->input().SetBindings(DefaultBindings());  // as the game boots
        runtime->Build([&] {
            keys = &runtime->CreateObject("DeviceControls").AddComponent<DeviceControls>();
            keys->controls = tilt;
            keys->onPause = [this] { ++pauses; };
        });
        Frame();
    }
    // Inside this struct the method's name hides the type `Key`, hence the qualified parameter
    // type. The helper queues one change and runs one frame; the key then stays held until a call
    // with `down` false, which is how the tests hold several at once.
    void Key(Engine::Key k, bool down) {
        Queue([=](Input& in) { in.SetKey(k, down); });
        Frame();
    }
    void Button(GamepadButton b, bool down) {
        Queue([=](Input& in) { in.SetButton(b, down); });
        Frame();
    }
    void Trigger(GamepadAxis a, float v) {
        Queue([=](Input& in) { in.SetGamepadAxis(a, v); });
        Frame();
    }
};

// A value the pedal buttons never set: it stays until the next press or release reaches them.
constexpr float kMark = 0.5f;

TEST(DeviceControls, PedalKeysPressAndReleaseTheButtonsOncePerEdgeWhileSeveralAreHeld) {
    DeviceScene s;
    s.Key(Key::Up, true);
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f);
    // A repeated press would write 1 over the mark and a release 0, so a mark that survives proves
    // that neither was sent.
    s.controller.set_gasRateTarget(kMark);
    s.Key(Key::W, true);  // a second gas key: no second press
    s.Key(Key::Left, true);
    s.Key(Key::S, true);  // brake while gas is held: both pedals
    EXPECT_EQ(s.controller.gasRateTarget(), kMark);
    EXPECT_EQ(s.controller.brakeRateTarget(), 1.0f);
    s.controller.set_brakeRateTarget(kMark);
    s.Key(Key::Down, true);
    s.Key(Key::Up, false);  // W still holds the gas
    s.Key(Key::S, false);   // Down still holds the brake
    EXPECT_EQ(s.controller.gasRateTarget(), kMark);
    EXPECT_EQ(s.controller.brakeRateTarget(), kMark);
    // Releasing the last key held for a pedal is what lifts it; the earlier releases left the
    // marks alone.
    s.Key(Key::W, false);
    s.Key(Key::Down, false);
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.brakeRateTarget(), 0.0f);
    s.controller.set_gasRateTarget(kMark);
    s.runtime->RunFrames(5, RoutingTesting::kStep);
    EXPECT_EQ(s.controller.gasRateTarget(), kMark) << "no release without a press";
}

TEST(DeviceControls, TriggersPressPastHalfWayAndReleaseBelowAThirdOfTheirTravel) {
    DeviceScene s;
    const struct {
        GamepadAxis axis;
        float value;
        float gas, brake;
    } steps[] = {
        {GamepadAxis::RightTrigger, 0.45f, 0, 0}, {GamepadAxis::RightTrigger, 0.5f, 1, 0},
        {GamepadAxis::RightTrigger, 0.35f, 1, 0}, {GamepadAxis::RightTrigger, 0.29f, 0, 0},
        {GamepadAxis::LeftTrigger, 1.0f, 0, 1},   {GamepadAxis::LeftTrigger, 0.0f, 0, 0},
    };
    // The steps build on one another in a single scene. 0.45 on the way up does not press, yet
    // 0.35 on the way down still holds, so a trigger resting near one point cannot flutter between
    // pressed and released.
    for (const auto& st : steps) {
        s.Trigger(st.axis, st.value);
        EXPECT_EQ(s.controller.gasRateTarget(), st.gas) << static_cast<int>(st.axis) << " at " << st.value;
        EXPECT_EQ(s.controller.brakeRateTarget(), st.brake) << static_cast<int>(st.axis) << " at " << st.value;
    }
}

TEST(DeviceControls, SwipeKeysAndButtonsShiftAndSwitchTheCamera) {
    DeviceScene s;
    ASSERT_EQ(s.controller.shiftTarget(), 1);
    // Gear and view carry over from step to step: three shifts up from 1 to 4, three down to 1,
    // then the view switched on and off again. `isKey` picks which of the two inputs is used, and
    // the empty one is ignored.
    const struct {
        bool isKey;
        Key key;
        GamepadButton button;
        int gear;
        bool subjective;
    } steps[] = {
        {true, Key::E, {}, 2, false},
        {false, {}, GamepadButton::Y, 3, false},
        {false, {}, GamepadButton::RightShoulder, 4, false},
        {true, Key::Q, {}, 3, false},
        {false, {}, GamepadButton::X, 2, false},
        {false, {}, GamepadButton::LeftShoulder, 1, false},
        {true, Key::C, {}, 1, true},
        {false, {}, GamepadButton::Back, 1, false},
    };
    for (const auto& st : steps) {
        if (st.isKey) {
            s.Key(st.key, true);
            s.Frame();  // held: one shift per press
            s.Key(st.key, false);
        } else {
            s.Button(st.button, true);
            // As with the keys, a second frame with the button held must not shift again.
            s.Frame();
            s.Button(st.button, false);
        }
        EXPECT_EQ(s.controller.shiftTarget(), st.gear) << static_cast<int>(st.key) << "/" << static_cast<int>(st.button);
        EXPECT_EQ(s.camera->subjective, st.subjective);
    }
}

TEST(DeviceControls, ResetGoesThroughTheTiltControlsAndTheirOncePerSecondRule) {
    DeviceScene s;
    s.At(0);
    // 3 s of frames take the reset timer past its one second, so the first press is accepted.
    s.runtime->RunFrames(60, 0.05f);
    s.Key(Key::R, true);
    s.Key(Key::R, false);
    EXPECT_EQ(s.player.relocationCount(), 1);
    s.Button(GamepadButton::B, true);
    s.Button(GamepadButton::B, false);
    EXPECT_EQ(s.player.relocationCount(), 1) << "within a second of the last reset";
    // Another 1.5 s pass, and the same button that was just refused now works.
    s.runtime->RunFrames(30, 0.05f);
    s.Button(GamepadButton::B, true);
    EXPECT_EQ(s.player.relocationCount(), 2);
}

TEST(DeviceControls, NothingReachesTheCarWhileTheTiltControlsAreOffAndHeldPedalsCatchUpAfter) {
    DeviceScene s;
    s.At(0);
    s.runtime->RunFrames(60, 0.05f);
    s.tilt->set_enabled(false);
    // W, E, C and R all stay down from here on, so the checks after switching on can tell a held
    // pedal from a press that is already spent.
    s.Key(Key::W, true);
    s.Key(Key::E, true);
    s.Key(Key::C, true);
    s.Key(Key::R, true);
    s.Trigger(GamepadAxis::LeftTrigger, 1);
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.brakeRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_FALSE(s.camera->subjective);
    EXPECT_EQ(s.player.relocationCount(), 0);

    // The count-down ends with gas held: the car drives off; the one-shot keys stay spent.
    s.Trigger(GamepadAxis::LeftTrigger, 0);
    s.tilt->set_enabled(true);
    s.Frame();
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f);
    // The trigger was let go while the controls were off, so the brake is never applied: what is
    // held at the moment of switching on counts, not what happened before.
    EXPECT_EQ(s.controller.brakeRateTarget(), 0.0f);
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_EQ(s.player.relocationCount(), 0);

    // Paused with gas held, released during the pause: the pedal lifts on resume.
    s.tilt->set_enabled(false);
    s.Key(Key::W, false);
    // The release cannot get through while the controls are off, so the target keeps its old value
    // until the first frame after they are switched on.
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f);
    s.tilt->set_enabled(true);
    s.Frame();
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
}

TEST(DeviceControls, PauseKeysRaiseOneRequestPerPressEvenWhileTheControlsAreOff) {
    DeviceScene s;
    s.Key(Key::Escape, true);
    EXPECT_TRUE(s.keys->pauseRequested());
    EXPECT_EQ(s.pauses, 1);
    s.Frame();
    // The flag lasts for the frame of the press; Escape is still held here and raises nothing
    // more.
    EXPECT_FALSE(s.keys->pauseRequested());
    s.Key(Key::Escape, false);
    s.tilt->set_enabled(false);
    s.Key(Key::P, true);
    s.Button(GamepadButton::Start, true);
    // One from Escape, one from P and one from Start, although P is still down when Start is
    // pressed.
    EXPECT_EQ(s.pauses, 3);
}

TEST(DeviceControls, PauseKeysFreezeTheGameThroughTheHudAndASecondPressResumes) {
    DeviceScene s;
    MainGameUI* hud = nullptr;
    s.runtime->Build([&] {
        hud = &s.runtime->CreateObject("HUD").AddComponent<MainGameUI>();
        // The HUD gets the tilt controls so that pausing can switch them off and resuming can
        // switch them on.
        hud->controller = s.tilt;
    });
    s.keys->hud = hud;
    s.tilt->set_enabled(true);
    // Held by reference, so the checks below read the current time scale.
    Engine::Time& time = s.runtime->time();

    s.Key(Key::Escape, true);  // the count-down: pausing is not allowed yet
    s.Key(Key::Escape, false);
    EXPECT_EQ(time.timeScale, 1);
    EXPECT_TRUE(s.tilt->enabled());

    hud->canPause = true;
    s.Button(GamepadButton::Start, true);
    EXPECT_EQ(time.timeScale, 0);
    EXPECT_FALSE(s.tilt->enabled());
    // The mark shows that the gas key pressed during the pause writes nothing.
    s.controller.set_gasRateTarget(kMark);
    s.Key(Key::Up, true);
    EXPECT_EQ(s.controller.gasRateTarget(), kMark) << "the pedals are dead while paused";
    s.Button(GamepadButton::Start, false);

    // Start paused the game and P resumes it, so the keys share one toggle. The helper runs a
    // single frame, so resuming and applying the held gas both have to happen within it.
    s.Key(Key::P, true);
    EXPECT_EQ(time.timeScale, 1);
    EXPECT_TRUE(s.tilt->enabled());
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f) << "the gas held through the pause drives on";
}

}  // namespace
}  // namespace Kestrel
