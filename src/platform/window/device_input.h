// The input source of a real device: keyboard, mouse and touch as the primary pointer, game
// controllers and the accelerometer. SDL events are handed to HandleEvent (the window does this
// while it pumps events) and reach the input state at the next Poll, in order. A second change
// of the same key, button or pointer within one frame waits for the next frame, so a tap or a
// quick swipe shorter than a frame still shows both its edges.
//
// The device also feeds the interface layer, when one is attached: every pointer with its id (the
// mouse is UiLayer::kMousePointer, each finger its own), the wheel, arrows and the d-pad as
// navigation (the left stick too, a step per push), Enter and pad A as submit, Esc and pad B as
// back, Backspace and typed text. A press that lands on a widget belongs to the layer alone and
// never becomes the primary pointer, so a thumb holding a pedal leaves the next finger free to
// swipe.
//
// Without an accelerometer (any desktop) the named axis that the bindings give for the tilt (the
// game's steering: its keys, d-pad and stick) makes a tilt reading that leans in and out at a
// limited rate, so the tilt steering works there too. Every poll also sets the bindings' named
// axes from their actions. Without bindings nothing is synthesised: this layer knows no game.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "platform/base/math.h"
#include "platform/runtime/input.h"

union SDL_Event;
struct SDL_KeyboardEvent;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace Kestrel::Engine {

class UiLayer;

// How the screen is turned relative to the device's natural (portrait) orientation; the
// accelerometer is read in the device's frame and turned into the screen's.
enum class ScreenOrientation { Portrait, Landscape, PortraitFlipped, LandscapeFlipped };

class DeviceInput : public InputSource {
public:
    float keyTilt = 0.6f;        // g the steering keys lean toward: about 37°, a firm tilt of a phone
    float stickTilt = 0.6f;      // g at full stick deflection, as the keys, so both steer alike
    float tiltRiseRate = 3.0f;   // g/s leaning in: full key tilt after 0.2 s, so a tap is a nudge
    float tiltFallRate = 6.0f;   // g/s back to level: a released key recentres within 0.1 s
    float stickDeadZone = 0.15f; // share of full deflection: worn sticks rest up to ~10 % off centre
    float maxPollInterval = 0.25f;  // s: a stall longer than this does not swing the tilt further

    DeviceInput() = default;
    ~DeviceInput() override;
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    // Takes the input events among SDL's (keys, mouse, wheel, touch, controllers, sensors, text);
    // ignores others.
    void HandleEvent(const SDL_Event& event);
    // The layer this device feeds as well (null: none). It must outlive the events handed in.
    void AttachInterface(UiLayer* layer) { ui_ = layer; }
    // Whether the device has a touch screen; the input reports it from the next poll on.
    void SetTouchScreen(bool present) { touchScreen_ = present; }
    // Events handed in are still waiting for a poll (a second change of a key or pointer waits a
    // frame for the first).
    bool changesPending() const { return !queue_.empty(); }
    // Applies the queued events and the tilt for the time since the last poll (steady clock).
    void Poll(Input& input) override;
    // The same for a given time step (tests, fixed-step runs).
    void Poll(Input& input, float dt);

    // Window size in SDL's points and drawable size in pixels: pointer positions are converted
    // with them, and the drawable size is the input's screen size.
    void SetScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
    // Lifts every key, button and the pointer (focus lost: their releases go elsewhere).
    void ReleaseAll();
    // Opens the first accelerometer, if SDL's sensor subsystem has one.
    void OpenSensors();
    // Closes controllers and sensors; before SDL's subsystems shut down.
    void CloseDevices();
    // An accelerometer reading in m/s² in the device's frame, as SDL reports it.
    void SetAccelerometerReading(Vec3 metresPerSecond2);
    bool hasAccelerometer() const { return hasAccelerometer_; }
    float synthesisedTilt() const { return tilt_; }

    // ---- mappings, public for tests
    // SDL's stick value (-32768..32767, y down) to -1..1 with the dead zone cut out and rescaled.
    static float StickValue(int raw, float deadZone);
    // SDL's trigger value (0..32767) to 0..1.
    static float TriggerValue(int raw);
    static std::optional<Key> KeyFromScancode(int scancode);
    static int ScancodeOf(Key key);  // SDL_SCANCODE_UNKNOWN for none
    static std::optional<GamepadButton> ButtonFromController(int button);
    // SDL's reading (m/s², the force that holds the device up: +z when lying screen up) to the
    // engine's acceleration in g (the direction of gravity: (0, 0, -1) lying flat, screen up), in
    // the screen's frame.
    static Vec3 AccelerationInG(Vec3 metresPerSecond2, ScreenOrientation orientation);
    // Moves `current` toward `target` by at most riseRate·dt when leaning further out, fallRate·dt
    // when coming back toward level.
    static float RampTilt(float current, float target, float dt, float riseRate, float fallRate);
    // Window points (origin top left, y down) to pixels (origin bottom left, y up).
    Vec3 PointerFromWindow(int x, int y) const;
    // Touch coordinates (0..1 of the window, origin top left) to pixels (origin bottom left).
    Vec3 PointerFromTouch(float x, float y) const;
    // The same two for the interface layer: drawable pixels with the origin at the top left.
    Vec2 LayerPointFromWindow(int x, int y) const;
    Vec2 LayerPointFromTouch(float x, float y) const;

private:
    enum class ChangeKind { Key, Button, Axis, Pointer, PointerMove, PadRemoved, ReleaseAll, DeviceUsed };
    struct Change {
        ChangeKind kind;
        int code = 0;       // key, button or axis; the layer's id of a pointer
        int pad = 0;        // controller instance
        bool down = false;
        float value = 0;
        Vec3 position;
        InputDevice device = InputDevice::None;  // what the player used, once applied
    };
    struct Pad {
        std::set<GamepadButton> held;
        std::map<GamepadAxis, float> axes;
    };
    enum class PointerOwner { None, Mouse, Finger };

    void Queue(Change change);
    // False when the change would undo an edge made in this poll (it waits for the next).
    bool Apply(const Change& change, Input& input);
    void SetCombinedButton(GamepadButton b, Input& input) const;
    void SetCombinedAxis(GamepadAxis a, Input& input) const;
    void Synthesise(Input& input, float dt);
    void OpenController(int deviceIndex);
    void CloseController(int instance);
    // The interface's side of the events.
    void ForwardKey(const SDL_KeyboardEvent& key);
    void ForwardPadButton(int button);
    void ForwardStick(int pad, GamepadAxis axis, float value);
    void HandleFinger(const SDL_Event& e);
    int FingerPointer(std::int64_t fingerId, bool create);

    std::deque<Change> queue_;
    // What changed in the current poll.
    std::set<Key> keysChanged_;
    std::set<GamepadButton> buttonsChanged_;
    bool pointerChanged_ = false;
    std::map<int, Pad> pads_;
    std::map<int, _SDL_GameController*> controllers_;
    _SDL_Sensor* accelerometer_ = nullptr;
    int accelerometerId_ = -1;
    bool hasAccelerometer_ = false;
    Vec3 acceleration_{0, 0, -1};
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    PointerOwner pointerOwner_ = PointerOwner::None;
    std::int64_t fingerId_ = 0;
    UiLayer* ui_ = nullptr;
    bool touchScreen_ = false;
    bool mouseHeldInLayer_ = false;
    Vec2 mouseInLayer_;                           // the mouse's last position, for the wheel
    std::map<std::int64_t, int> fingerPointers_;  // SDL finger id -> the layer's pointer id
    struct StickNav {
        int x = 0, y = 0;  // the direction each axis last stepped the focus, until it rests
    };
    std::map<int, StickNav> stickNav_;  // per controller instance
    int windowWidth_ = 1280, windowHeight_ = 720, drawableWidth_ = 1280, drawableHeight_ = 720;
    float tilt_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastPoll_;
};

}  // namespace Kestrel::Engine
