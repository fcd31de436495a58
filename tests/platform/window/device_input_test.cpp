/*
 * Feeds hand-made SDL events to DeviceInput and checks what the engine's Input reports after each
 * frame. Events wait in DeviceInput until Poll passes them on, and a press and release of the same
 * control are spread over two frames so that both edges are seen. Poll also converts window points
 * to pixels from the bottom left, merges controllers, and makes a tilt from the bound steering
 * controls unless an accelerometer reading is set. Input.BeginFrame has to come before each Poll.
 * The last test uses SDL's real event queue with a virtual controller.
 */
#include "platform/window/device_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace Kestrel::Engine {
namespace {

// Keys are identified by scancode, the physical position, so the tests do not depend on a keyboard
// layout. The event is zeroed first, which leaves unused fields at defined values.
SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL made up from a touch. The default of 0
// stands for a real mouse.
SDL_Event MouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger positions are fractions of the window from its top left, unlike the mouse's window
// points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The pad is SDL's instance id, which keeps two controllers apart in the tests below.
SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// SDL axes run from -32768 to 32767, so the two ends are not symmetric. Triggers use only 0 to
// 32767.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    return e;
}

// Steering, gas and brake bound the way a game binds them.
InputBindings DrivingBindings() {
    InputBindings b;
    // Each action lists its keys, then pad buttons, then pad axes. The stick's x serves both
    // steering actions, and direction -1 picks its left half.
    b.actions = {
        {"Gas", {Key::Up, Key::W}, {}, {{.axis = GamepadAxis::RightTrigger}}},
        {"Brake", {Key::Down, Key::S}, {}, {{.axis = GamepadAxis::LeftTrigger}}},
        {"SteerLeft", {Key::Left, Key::A}, {GamepadButton::DPadLeft}, {{.axis = GamepadAxis::LeftX, .direction = -1}}},
        {"SteerRight", {Key::Right, Key::D}, {GamepadButton::DPadRight}, {{.axis = GamepadAxis::LeftX}}},
    };
    // A named axis gives its positive action first: SteerRight pushes Horizontal to 1 and
    // SteerLeft to -1.
    b.namedAxes = {{"Horizontal", "SteerRight", "SteerLeft"}, {"Vertical", "Gas", "Brake"}};
    // The synthesised tilt follows this axis, so whatever steers also leans.
    b.tiltAxis = "Horizontal";
    return b;
}

// Pairs the device layer with the Input it feeds and runs them the way a frame does: Send queues
// events, Poll delivers them.
struct Device {
    DeviceInput device;
    Input input;
    Device() {
        device.SetScreen(800, 600, 1600, 1200);  // a HiDPI window: two pixels per point
        input.SetBindings(DrivingBindings());
    }
    void Send(const SDL_Event& e) { device.HandleEvent(e); }
    void Poll(float dt = 1.0f / 60) {
        // Starts the new frame before the device writes to it, so that the down and up edges of
        // the last one do not linger.
        input.BeginFrame();
        device.Poll(input, dt);
    }
};

TEST(DeviceInput, KeysAreHeldTogetherAndATapShorterThanAFrameShowsBothEdges) {
    Device d;
    for (SDL_Scancode k : {SDL_SCANCODE_UP, SDL_SCANCODE_W, SDL_SCANCODE_LEFT, SDL_SCANCODE_A, SDL_SCANCODE_F11})
        d.Send(KeyEvent(k, true));
    // The repeat must neither count as a new press nor hold up the events behind it.
    d.Send(KeyEvent(SDL_SCANCODE_UP, true, /*repeat=*/true));
    d.Poll();
    for (Key k : {Key::Up, Key::W, Key::Left, Key::A, Key::F11}) {
        EXPECT_TRUE(d.input.GetKey(k)) << static_cast<int>(k);
        EXPECT_TRUE(d.input.GetKeyDown(k)) << static_cast<int>(k);
    }
    d.Send(KeyEvent(SDL_SCANCODE_W, false));
    d.Poll();
    EXPECT_TRUE(d.input.GetKey(Key::Up));
    EXPECT_FALSE(d.input.GetKeyDown(Key::Up));
    EXPECT_TRUE(d.input.GetKeyUp(Key::W));

    // Pressed and released between two frames: the press in one, the release in the next.
    d.Send(KeyEvent(SDL_SCANCODE_E, true));
    d.Send(KeyEvent(SDL_SCANCODE_E, false));
    // E's release has to wait a frame because its press is still to be shown. Q was pressed after
    // that release, so it waits as well, or the order of events would change.
    d.Send(KeyEvent(SDL_SCANCODE_Q, true));
    d.Poll();
    EXPECT_TRUE(d.input.GetKeyDown(Key::E));
    EXPECT_FALSE(d.input.GetKeyUp(Key::E));
    EXPECT_FALSE(d.input.GetKey(Key::Q)) << "later events keep their order behind the waiting one";
    d.Poll();
    EXPECT_TRUE(d.input.GetKeyUp(Key::E));
    EXPECT_TRUE(d.input.GetKeyDown(Key::Q));

    // Lets go of everything still held. W and E are already up, so only the others are checked for
    // a release edge.
    d.device.ReleaseAll();
    d.Poll();
    for (Key k : {Key::Up, Key::Left, Key::A, Key::Q}) EXPECT_TRUE(d.input.GetKeyUp(k)) << static_cast<int>(k);
}

TEST(DeviceInput, MouseIsThePrimaryPointerInPixelsFromTheBottomLeft) {
    Device d;
    // At two pixels per point the position is the middle of the point's 2x2 pixels, with y turned
    // over: (400, 150) gives x = 400 * 2 + 1 = 801 and y = 1200 - (150 * 2 + 1) = 899.
    const struct {
        int x, y;  // window points, from the top left
        float px, py;
    } cases[] = {{0, 0, 1, 1199}, {799, 599, 1599, 1}, {400, 150, 801, 899}};
    for (const auto& c : cases) {
        const Vec3 p = d.device.PointerFromWindow(c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
    }
    // SetScreen was called in the constructor, but Input keeps its own default size until the
    // first Poll hands the new one over.
    EXPECT_EQ(d.input.screenWidth(), 1280);
    d.Poll();
    EXPECT_EQ(d.input.screenWidth(), 1600);
    EXPECT_EQ(d.input.screenHeight(), 1200);

    // Neither event may press the pointer: one is the wrong button, and the other is a touch that
    // also arrives as finger events.
    d.Send(MouseButton(400, 150, true, SDL_BUTTON_RIGHT));
    d.Send(MouseButton(400, 150, true, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // a touch SDL also reports as mouse
    d.Poll();
    EXPECT_FALSE(d.input.pointerHeld());

    // A swipe quicker than a frame: it starts where it started and ends where it ended.
    d.Send(MouseButton(400, 300, true));
    d.Send(MouseMotion(400, 200));
    d.Send(MouseButton(400, 100, false));
    d.Poll();
    EXPECT_TRUE(d.input.pointerDown());
    // 1200 - (300 * 2 + 1) = 599. The motion that followed the press is held back with the
    // release, so the game sees where the swipe began. The next frame ends it at 1200 - 201 = 999.
    EXPECT_EQ(d.input.pointerPosition().y, 599) << "where the press began";
    d.Poll();
    EXPECT_TRUE(d.input.pointerUp());
    EXPECT_FALSE(d.input.pointerHeld());
    EXPECT_EQ(d.input.pointerPosition().y, 999);
}

TEST(DeviceInput, OnlyTheFirstFingerDownIsThePrimaryPointer) {
    Device d;
    // Fractions scale by the pixel size and y is turned over: (0.25, 0.25) becomes 1600 * 0.25 =
    // 400 and 1200 - 1200 * 0.25 = 900.
    d.Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    d.Send(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    d.Send(MouseButton(10, 10, true));  // nor does the mouse take over
    d.Poll();
    EXPECT_TRUE(d.input.pointerDown());
    EXPECT_EQ(d.input.pointerPosition(), Vec3(400, 900, 0));
    // Finger 8 moves first and must be ignored. Only the finger that holds the pointer can move
    // it.
    d.Send(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    d.Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    d.Poll();
    EXPECT_EQ(d.input.pointerPosition(), Vec3(800, 600, 0));
    d.Send(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    d.Poll();
    EXPECT_TRUE(d.input.pointerHeld()) << "the second finger's lift is not the pointer's";
    // The lift carries its own position, which is applied without a motion event: y = 1.0 is the
    // bottom edge, 0 in engine pixels.
    d.Send(Finger(SDL_FINGERUP, 7, 0.5f, 1.0f));
    d.Poll();
    EXPECT_TRUE(d.input.pointerUp());
    EXPECT_EQ(d.input.pointerPosition(), Vec3(800, 0, 0));
    // With the first finger up, the next finger down becomes the pointer, whatever its id.
    d.Send(Finger(SDL_FINGERDOWN, 9, 1.0f, 0.0f));
    d.Poll();
    EXPECT_TRUE(d.input.pointerDown());
    EXPECT_EQ(d.input.pointerPosition(), Vec3(1600, 1200, 0));
}

TEST(DeviceInput, SteeringKeysLeanTheTiltInAndOutAtLimitedRatesAndClamp) {
    Device d;
    d.Send(KeyEvent(SDL_SCANCODE_RIGHT, true));
    const float dt = 0.05f;  // 3 g/s in, 6 g/s out
    // Each poll may add 3 * 0.05 = 0.15 g, so the full lean of 0.6 is reached in four polls and
    // the fifth must not pass it.
    const float in[] = {0.15f, 0.3f, 0.45f, 0.6f, 0.6f};
    for (float expected : in) {
        d.Poll(dt);
        EXPECT_NEAR(d.input.acceleration().x, expected, 1e-5f);
    }
    // The vector keeps unit length: with x at 0.6, z is -sqrt(1 - 0.36) = -0.8.
    EXPECT_NEAR(d.input.acceleration().z, -std::sqrt(1 - 0.36f), 1e-5f) << "a plausible gravity direction";
    d.Send(KeyEvent(SDL_SCANCODE_D, true));  // a second right key leans no further
    d.Poll(dt);
    EXPECT_NEAR(d.input.acceleration().x, 0.6f, 1e-5f);
    d.Send(KeyEvent(SDL_SCANCODE_RIGHT, false));
    d.Send(KeyEvent(SDL_SCANCODE_D, false));
    // Outward the step is 6 * 0.05 = 0.3 g, so 0.6 returns to level in two polls and stops there.
    d.Poll(dt);
    EXPECT_NEAR(d.input.acceleration().x, 0.3f, 1e-5f);
    d.Poll(dt);
    EXPECT_NEAR(d.input.acceleration().x, 0.0f, 1e-5f);

    // Left and right together cancel; through level to the other side it falls, then rises.
    d.Send(KeyEvent(SDL_SCANCODE_A, true));
    d.Send(KeyEvent(SDL_SCANCODE_RIGHT, true));
    d.Poll(dt);
    EXPECT_EQ(d.input.acceleration().x, 0.0f);
    // The arguments are current tilt, target, seconds, and the rates in and out. Falling from 0.3
    // at 6 g/s uses 0.05 s, and the other 0.05 s at 3 g/s reaches -0.15.
    EXPECT_FLOAT_EQ(DeviceInput::RampTilt(0.3f, -0.6f, 0.1f, 3, 6), -0.15f);  // 0.05 s to level, 0.05 s out
    // A lower target on the same side is approached at the outward rate, and a long step stops at
    // the target instead of passing it.
    EXPECT_FLOAT_EQ(DeviceInput::RampTilt(0.6f, 0.3f, 1.0f, 3, 6), 0.3f);
    // Leaning further on the same side uses the slower rate: -0.2 - 3 * 0.1 = -0.5.
    EXPECT_FLOAT_EQ(DeviceInput::RampTilt(-0.2f, -0.6f, 0.1f, 3, 6), -0.5f);

    // The stick leans proportionally, and keys and stick together stay within the limit.
    Device pad;
    pad.Send(PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -16384));
    // Twenty polls are one second, far more than the ramp needs, so only the final lean is tested.
    for (int i = 0; i < 20; ++i) pad.Poll(dt);
    // Half deflection less the dead zone of 0.15, stretched over the remaining 0.85, is about
    // 0.412. Times 0.6 g that is about -0.247.
    EXPECT_NEAR(pad.input.acceleration().x, -0.6f * (0.5f - 0.15f) / 0.85f, 1e-3f);
    pad.Send(PadAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    pad.Send(KeyEvent(SDL_SCANCODE_RIGHT, true));
    for (int i = 0; i < 20; ++i) pad.Poll(dt);
    // Stick and key both ask for full right. Their sum is limited to 1 on the axis, so the lean
    // stays at 0.6 g.
    EXPECT_NEAR(pad.input.acceleration().x, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(pad.input.GetAxis("Horizontal"), 1.0f);
}

TEST(DeviceInput, ThePlayersSteeringSensitivityScalesTheLeanOfKeysAndStick) {
    for (float sensitivity : {0.5f, 1.5f}) {
        Device d;
        d.input.SetSteeringSensitivity(sensitivity);
        d.Send(KeyEvent(SDL_SCANCODE_LEFT, true));
        for (int i = 0; i < 20; ++i) d.Poll(0.05f);
        // The setting scales the final lean: 0.5 gives -0.3 g and 1.5 gives -0.9 g. The 0.6 g
        // limit therefore applies before the sensitivity.
        EXPECT_NEAR(d.input.acceleration().x, -0.6f * sensitivity, 1e-5f) << sensitivity;
    }
}

TEST(DeviceInput, WithoutBindingsTheKeysLeanNothingAndSetNoAxis) {
    Device d;
    // Replaces the bindings that the Device constructor set. Raw key state still comes through,
    // but no action links it to an axis or the tilt.
    d.input.SetBindings({});
    d.Send(KeyEvent(SDL_SCANCODE_RIGHT, true));
    d.Send(KeyEvent(SDL_SCANCODE_UP, true));
    d.Poll(0.5f);
    EXPECT_TRUE(d.input.GetKey(Key::Right));
    EXPECT_EQ(d.input.acceleration().x, 0.0f) << "the platform knows no steering keys of its own";
    EXPECT_EQ(d.input.GetAxis("Vertical"), 0.0f);
}

TEST(DeviceInput, ControllerSticksAndTriggersMapToUnitRangesWithADeadZone) {
    // 4915 / 32767 is just under 0.15, so the stick reads 0 while the trigger, which has no dead
    // zone, reads it as is. 16384 on the stick gives (0.5 - 0.15) / 0.85 = 0.412. -32768 is held
    // to -1, and a negative trigger value reads 0.
    const struct {
        int raw;
        float stick, trigger;
    } cases[] = {
        {0, 0, 0},          {32767, 1, 1},   {-32768, -1, 0}, {4915, 0, 4915 / 32767.0f},  // inside 0.15
        {16384, (16384 / 32767.0f - 0.15f) / 0.85f, 16384 / 32767.0f},
        {-16384, -(16384 / 32767.0f - 0.15f) / 0.85f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DeviceInput::StickValue(c.raw, 0.15f), c.stick, 1e-5f) << c.raw;
        EXPECT_NEAR(DeviceInput::TriggerValue(c.raw), c.trigger, 1e-5f) << c.raw;
    }

    Device d;
    d.Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed forward: SDL's y is down
    d.Send(PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    // The second pad's 0 arrives last. Were the latest event simply stored, it would wipe out the
    // full trigger of pad 3.
    d.Send(PadAxis(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));  // an idle second pad does not cancel it
    d.Poll();
    // SDL's -32768 means forward, and the engine's y points up, so the sign turns and the value is
    // held to 1.
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::LeftY), 1.0f);
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_EQ(d.input.GetAxis("Vertical"), 1.0f);
}

TEST(DeviceInput, ControllerButtonsCombineAcrossPadsAndARemovedPadLetsGo) {
    Device d;
    d.Send(PadButton(1, SDL_CONTROLLER_BUTTON_A, true));
    d.Send(PadButton(2, SDL_CONTROLLER_BUTTON_A, true));
    // Pad 2 still presses A, so this release changes nothing for the combined button and makes no
    // edge that would have to wait.
    d.Send(PadButton(1, SDL_CONTROLLER_BUTTON_A, false));
    d.Send(PadButton(2, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    d.Send(PadAxis(2, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    // With no time passing, the button edges are delivered but the tilt stays level. The next poll
    // then leans for exactly 0.1 s * 3 g/s = 0.3 g.
    d.Poll(0);
    EXPECT_TRUE(d.input.GetButtonDown(GamepadButton::A));
    EXPECT_TRUE(d.input.GetButton(GamepadButton::A)) << "pad 2 still holds it";
    EXPECT_TRUE(d.input.GetButton(GamepadButton::DPadLeft));
    d.Poll(0.1f);
    EXPECT_NEAR(d.input.acceleration().x, -0.3f, 1e-5f) << "the d-pad steers like the keys";

    // In a removal event which is the instance id, the same number as in pad 2's button events.
    // Everything that pad held is dropped, including its trigger, and A gets an up edge because no
    // other pad holds it.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    d.Send(removed);
    d.Poll();
    EXPECT_TRUE(d.input.GetButtonUp(GamepadButton::A));
    EXPECT_FALSE(d.input.GetButton(GamepadButton::DPadLeft));
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::LeftTrigger), 0.0f);
}

TEST(DeviceInput, AnAccelerometerReadingReplacesTheSynthesisedTilt) {
    const float g = SDL_STANDARD_GRAVITY;
    // SDL reports the force holding the device up; the engine the direction of gravity, in the
    // frame of the screen as it is held.
    const struct {
        ScreenOrientation orientation;
        Vec3 reading, expected;
    } cases[] = {
        {ScreenOrientation::Portrait, {0, 0, g}, {0, 0, -1}},             // flat, screen up
        {ScreenOrientation::Portrait, {-0.5f * g, 0, 0}, {0.5f, 0, 0}},  // right edge down
        // Turned with its right side up, the device's top edge is the screen's left: raised, the
        // screen's right side goes down.
        {ScreenOrientation::Landscape, {0, 0.5f * g, 0}, {0.5f, 0, 0}},
        {ScreenOrientation::LandscapeFlipped, {0, 0.5f * g, 0}, {-0.5f, 0, 0}},
        {ScreenOrientation::PortraitFlipped, {-0.5f * g, 0, 0}, {-0.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        // Divides by standard gravity, flips the sign and turns the axes to the screen. In
        // Landscape (0, 0.5 g, 0) becomes gravity (0, -0.5, 0) on the device, whose downward y is
        // the screen's right, so x is 0.5.
        const Vec3 a = DeviceInput::AccelerationInG(c.reading, c.orientation);
        EXPECT_NEAR(a.x, c.expected.x, 1e-6f) << static_cast<int>(c.orientation);
        EXPECT_NEAR(a.y, c.expected.y, 1e-6f) << static_cast<int>(c.orientation);
        EXPECT_NEAR(a.z, c.expected.z, 1e-6f) << static_cast<int>(c.orientation);
    }

    Device d;
    d.Send(KeyEvent(SDL_SCANCODE_LEFT, true));
    // The reading has to win over the held left key, which after half a second would have leaned
    // the tilt to -0.6. Its x of -0.2 g comes out as 0.2 and its z of 0.9 g as -0.9, with no ramp.
    d.device.SetAccelerometerReading({-0.2f * g, 0, 0.9f * g});
    d.Poll(0.5f);
    EXPECT_TRUE(d.device.hasAccelerometer());
    EXPECT_NEAR(d.input.acceleration().x, 0.2f, 1e-6f);
    EXPECT_NEAR(d.input.acceleration().z, -0.9f, 1e-6f);
}

}  // namespace
}  // namespace Kestrel::Engine

namespace Kestrel::Engine {
namespace {

// A controller plugged in while playing, through SDL's own event path: a virtual controller.
TEST(DeviceInput, APluggedInControllerIsOpenedAndDrives) {
    // SDL is started here, since the tests above only build event structures and need no
    // subsystem.
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no controller subsystem: " << SDL_GetError();
    // The virtual pad has as many axes and buttons as SDL's controller layout, so the controller
    // constants can serve as indices below.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) {
        SDL_Quit();
        GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    }
    Device d;
    // One frame as the game runs it: drain SDL's queue, then poll. Half a second per poll is more
    // than the 0.2 s that a full lean takes at 3 g/s.
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) d.Send(e);
        d.Poll(0.5f);
    };
    pump();  // the device-added event opens it
    // SDL finds a joystick by instance id only while it is open. The test does not open it, so a
    // non-null result shows that DeviceInput did.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr) << "the input did not open the controller";
    // These only set the virtual device's state. SDL turns it into events when the next pump polls
    // the queue.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    pump();
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::LeftX), -1.0f);
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_TRUE(d.input.GetButtonDown(GamepadButton::Start));
    // The stick at its left end gives -1 on the steering axis, times the lean limit of 0.6 g.
    EXPECT_NEAR(d.input.acceleration().x, -0.6f, 1e-5f);

    SDL_JoystickDetachVirtual(index);
    // The first pump delivers the removal, and the second gives any release still waiting in the
    // queue a frame to arrive.
    pump();
    pump();
    EXPECT_FALSE(d.input.GetButton(GamepadButton::Start)) << "unplugged: nothing stays held";
    EXPECT_EQ(d.input.GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f);
    // Device handles have to be closed while SDL is still running, so this comes before SDL_Quit.
    d.device.CloseDevices();
    SDL_Quit();
}

}  // namespace
}  // namespace Kestrel::Engine
