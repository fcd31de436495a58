/*
 * Turns SDL events into game input in two stages. HandleEvent passes what concerns the interface
 * to the layer at once and queues the rest as changes; Poll later applies those changes to the
 * Input in order, stopping at the first that would undo or repeat an edge of the same frame. The
 * pointer has one owner at a time, mouse or finger, and a press that lands on a widget never
 * becomes the game's. After the queue, Poll derives the named axes and, without an accelerometer,
 * an acceleration from keys and sticks. SetScreen has to supply the sizes the pointer conversions
 * use.
 */
#include "platform/window/device_input.h"

#include <SDL.h>

#include "platform/ui/ui_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kestrel::Engine {

namespace {

// Physical key positions, so that WASD sits under the same fingers on every layout. The keys
// from A to "Keypad ." follow SDL's scancodes one for one; the rest are listed.
constexpr int kFirstRunScancode = SDL_SCANCODE_A;
constexpr Key kLastRunKey = Key::KeypadPeriod;
// Key values double as offsets from SDL_SCANCODE_A, so a key added to or dropped from the run
// moves its end and stops the build here.
static_assert(SDL_SCANCODE_KP_PERIOD - SDL_SCANCODE_A == static_cast<int>(Key::KeypadPeriod),
              "the keys from A to Keypad . must follow SDL's scancodes");
constexpr std::pair<SDL_Scancode, Key> kOtherKeys[] = {
    {SDL_SCANCODE_APPLICATION, Key::Application}, {SDL_SCANCODE_LCTRL, Key::LeftControl},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift},        {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_LGUI, Key::LeftGui},            {SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},       {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_RGUI, Key::RightGui},
};

// SDL's buttons and axes are in the order of ours.
static_assert(SDL_CONTROLLER_BUTTON_TOUCHPAD == static_cast<int>(GamepadButton::Touchpad) &&
                  SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DPadRight),
              "GamepadButton must follow SDL_GameControllerButton");
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger),
              "GamepadAxis must follow SDL_GameControllerAxis");

// Share of an axis's travel past which a stick or trigger counts as the player using the pad.
constexpr float kPushedAxis = 0.5f;
// Shares of the left stick's travel that step the menu focus, and that let it step again.
constexpr float kStickNavPush = 0.5f;
constexpr float kStickNavRest = 0.3f;

std::optional<GamepadAxis> AxisFromController(int axis) {
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return std::nullopt;
    return static_cast<GamepadAxis>(axis);
}

}  // namespace

DeviceInput::~DeviceInput() { CloseDevices(); }

// ---------------------------------------------------------------- mappings

float DeviceInput::StickValue(int raw, float deadZone) {
    // SDL's range is -32768 to 32767, so a full push to the negative side comes out slightly below
    // -1 and needs the clamp.
    const float v = Clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float magnitude = std::fabs(v);
    // Kept below 1 so that the division by 1 - deadZone stays finite.
    deadZone = Clamp(deadZone, 0.0f, 0.99f);
    if (magnitude <= deadZone) return 0;
    // Rescaled so that the output starts from 0 at the edge of the dead zone instead of jumping.
    // With a dead zone of 0.2, a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and a full push still
    // gives 1.
    return std::copysign((magnitude - deadZone) / (1 - deadZone), v);
}

// Triggers rest at 0 and travel one way, so they get no dead zone and a negative reading counts as
// released.
float DeviceInput::TriggerValue(int raw) { return Clamp01(static_cast<float>(raw) / 32767.0f); }

std::optional<Key> DeviceInput::KeyFromScancode(int scancode) {
    const int run = scancode - kFirstRunScancode;
    // Scancodes below A give a negative offset; they fall through to the table and end as nullopt.
    if (run >= 0 && run <= static_cast<int>(kLastRunKey)) return static_cast<Key>(run);
    for (const auto& [code, key] : kOtherKeys)
        if (code == scancode) return key;
    return std::nullopt;
}

// The inverse of KeyFromScancode; it relies on the keys of the table having values after
// kLastRunKey.
int DeviceInput::ScancodeOf(Key key) {
    if (key <= kLastRunKey) return kFirstRunScancode + static_cast<int>(key);
    for (const auto& [code, k] : kOtherKeys)
        if (k == key) return code;
    return SDL_SCANCODE_UNKNOWN;
}

std::optional<GamepadButton> DeviceInput::ButtonFromController(int button) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return std::nullopt;
    return static_cast<GamepadButton>(button);
}

Vec3 DeviceInput::AccelerationInG(Vec3 reading, ScreenOrientation orientation) {
    // A resting accelerometer reports the push that holds it up, so the sign is turned to point
    // along gravity. Flat with the screen up, SDL reads about +9.8 on z and this gives -1, the
    // same frame Synthesise uses for its made-up reading.
    const Vec3 g = reading * (-1.0f / SDL_STANDARD_GRAVITY);
    switch (orientation) {
        case ScreenOrientation::Portrait: return g;
        // Turns the device's axes into the screen's. With the right side up gravity is (-1, 0, 0)
        // on the device, which becomes (0, -1, 0): down the screen.
        case ScreenOrientation::Landscape: return {-g.y, g.x, g.z};         // right side up
        case ScreenOrientation::LandscapeFlipped: return {g.y, -g.x, g.z};  // left side up
        case ScreenOrientation::PortraitFlipped: return {-g.x, -g.y, g.z};
    }
    return g;
}

// Moves the lean toward the target by at most one step of dt, without overshooting it. Which rate
// applies depends on whether the lean grows or shrinks, not on the sign of the change.
float DeviceInput::RampTilt(float current, float target, float dt, float riseRate, float fallRate) {
    if (current == target) return current;
    // Leaning further out on the same side rises; anything toward or through level falls first.
    const bool rising = (target > current && current >= 0) || (target < current && current <= 0);
    // From exactly level, either direction counts as rising. A negative dt gives a step of 0, so
    // the lean can't move away from its target.
    const float step = (rising ? riseRate : fallRate) * std::max(dt, 0.0f);
    if (!rising) {
        // Through level toward the other side: fall to 0 at the falling rate, then rise.
        const float toLevel = std::fabs(current);
        if ((target > 0) != (current > 0) && target != 0 && step >= toLevel) {
            // The time left after reaching level is spent at the rising rate. From 0.2 toward -0.5
            // with rates 2 up and 4 down and dt 0.1, the step is 0.4; 0.2 of it reaches level, and
            // the other 0.2 becomes 0.1 of rise, giving -0.1.
            const float rest = (step - toLevel) / fallRate * riseRate;
            return std::copysign(std::min(rest, std::fabs(target)), target);
        }
    }
    return target > current ? std::min(current + step, target) : std::max(current - step, target);
}

// The game's pointer has its origin at the bottom left, so y is flipped here. In a 600 point
// window with 1200 pixels, row 0 has its centre at pixel 1 from the top and comes out as 1199.
Vec3 DeviceInput::PointerFromWindow(int x, int y) const {
    // The centre of the point under the cursor, scaled to pixels (HiDPI: several per point).
    const float sx = windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / windowWidth_ : 1.0f;
    const float sy = windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / windowHeight_ : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, drawableHeight_ - (static_cast<float>(y) + 0.5f) * sy, 0};
}

// SDL gives touches as shares of the window, so the window size plays no part; the clamp keeps a
// finger at the very edge inside the drawable.
Vec3 DeviceInput::PointerFromTouch(float x, float y) const {
    return {Clamp01(x) * drawableWidth_, (1 - Clamp01(y)) * drawableHeight_, 0};
}

// The same scaling as PointerFromWindow, but y stays downward, as the interface layer counts it.
// Mixing the two up mirrors hits vertically.
Vec2 DeviceInput::LayerPointFromWindow(int x, int y) const {
    const float sx = windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / windowWidth_ : 1.0f;
    const float sy = windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / windowHeight_ : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 DeviceInput::LayerPointFromTouch(float x, float y) const {
    return {Clamp01(x) * drawableWidth_, Clamp01(y) * drawableHeight_};
}

// ---------------------------------------------------------------- events

void DeviceInput::SetScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    // A minimised window can report a size of 0; at least 1 keeps the scale factors and the screen
    // size handed to Input positive.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

void DeviceInput::Queue(Change change) {
    // Only a source nobody polls (another source drives the game) gets this far behind; its
    // oldest events no longer matter.
    constexpr std::size_t kMaxQueued = 4096;
    if (queue_.size() >= kMaxQueued) queue_.pop_front();
    queue_.push_back(change);
}

void DeviceInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Forwarded before the repeat check, because the layer uses repeats for held arrows
            // and Backspace while the game only gets the real press and release.
            if (ui_ && e.type == SDL_KEYDOWN) ForwardKey(e.key);
            if (e.key.repeat) return;
            if (auto key = KeyFromScancode(e.key.keysym.scancode))
                Queue({.kind = ChangeKind::Key, .code = static_cast<int>(*key), .down = e.type == SDL_KEYDOWN,
                       .device = InputDevice::Keyboard});
            return;
        case SDL_TEXTINPUT:
            if (ui_) ui_->TextInput(e.text.text);
            return;

        // SDL also reports touches as mouse events and, on request, the mouse as touches; each
        // device is taken once, from its own events.
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const Vec2 at = LayerPointFromWindow(e.button.x, e.button.y);
            // Asked before PointerDown, so that the answer reflects what was under the cursor when
            // it was pressed, whatever the layer then does with the press.
            const bool onWidget = ui_ && ui_->HitsWidget(at);
            if (ui_) {
                ui_->PointerDown(UiLayer::kMousePointer, at);
                // Set even when the press missed every widget: the layer saw a press, so it must
                // later get either the matching release or a cancel from ReleaseAll.
                mouseHeldInLayer_ = true;
                mouseInLayer_ = at;
            }
            // The press isn't the game's, but the player did use the mouse, so only the device is
            // reported.
            if (pointerOwner_ != PointerOwner::None || onWidget) {
                Queue({.kind = ChangeKind::DeviceUsed, .device = InputDevice::Mouse});
                return;
            }
            pointerOwner_ = PointerOwner::Mouse;
            Queue({.kind = ChangeKind::Pointer, .code = UiLayer::kMousePointer, .down = true,
                   .position = PointerFromWindow(e.button.x, e.button.y), .device = InputDevice::Mouse});
            return;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            // The layer's press and the game's press end separately: one on a widget has a release
            // for the layer but none for the game.
            if (ui_ && mouseHeldInLayer_) {
                mouseInLayer_ = LayerPointFromWindow(e.button.x, e.button.y);
                ui_->PointerUp(UiLayer::kMousePointer, mouseInLayer_);
                mouseHeldInLayer_ = false;
            }
            // Without this check, lifting the mouse after a click on a widget could end a press
            // that a finger still holds.
            if (pointerOwner_ != PointerOwner::Mouse) return;
            pointerOwner_ = PointerOwner::None;
            Queue({.kind = ChangeKind::Pointer, .code = UiLayer::kMousePointer, .down = false,
                   .position = PointerFromWindow(e.button.x, e.button.y)});
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            if (ui_) {
                mouseInLayer_ = LayerPointFromWindow(e.motion.x, e.motion.y);
                ui_->PointerMove(UiLayer::kMousePointer, mouseInLayer_);
            }
            // While a finger holds the game's pointer, a moving mouse would drag it away from the
            // finger. The layer has already had the move, under the mouse's own id.
            if (pointerOwner_ == PointerOwner::Finger) return;
            Queue({.kind = ChangeKind::PointerMove, .code = UiLayer::kMousePointer, .position = PointerFromWindow(e.motion.x, e.motion.y)});
            return;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID || !ui_) return;
            // SDL reverses the wheel's values when the system scrolls in the flipped direction;
            // negating them restores the plain sense. The position is the last one seen from the
            // mouse.
            ui_->Scroll(mouseInLayer_, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
            return;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) HandleFinger(e);
            return;

        // For an added controller `which` is a device index, while the removal and input events
        // carry the instance id. OpenController translates between the two.
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            // The menu's stick state goes at once, since it is updated at event time. The pad's
            // buttons and axes go through the queue, so that changes queued before the removal are
            // applied first.
            stickNav_.erase(e.cdevice.which);
            Queue({.kind = ChangeKind::PadRemoved, .pad = e.cdevice.which});
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (ui_ && e.type == SDL_CONTROLLERBUTTONDOWN) ForwardPadButton(e.cbutton.button);
            if (auto b = ButtonFromController(e.cbutton.button))
                Queue({.kind = ChangeKind::Button, .code = static_cast<int>(*b), .pad = e.cbutton.which,
                       .down = e.type == SDL_CONTROLLERBUTTONDOWN, .device = InputDevice::Gamepad});
            return;
        case SDL_CONTROLLERAXISMOTION:
            if (auto a = AxisFromController(e.caxis.axis)) {
                float v = 0;
                switch (*a) {
                    case GamepadAxis::LeftTrigger:
                    case GamepadAxis::RightTrigger: v = TriggerValue(e.caxis.value); break;
                    case GamepadAxis::LeftY:
                    case GamepadAxis::RightY: v = -StickValue(e.caxis.value, stickDeadZone); break;  // SDL's y is down
                    default: v = StickValue(e.caxis.value, stickDeadZone); break;
                }
                // The layer gets the value after the dead zone and with y up, so the menu
                // thresholds are shares of the rescaled travel: with a dead zone of 0.2,
                // kStickNavPush is reached at a raw push of 0.6.
                if (ui_ && (*a == GamepadAxis::LeftX || *a == GamepadAxis::LeftY)) ForwardStick(e.caxis.which, *a, v);
                // A stick resting a little off centre is not the player picking up the pad.
                const InputDevice used = std::fabs(v) >= kPushedAxis ? InputDevice::Gamepad : InputDevice::None;
                // Small movements are queued too, or the axis would stick at its last large value
                // when the stick is let go.
                Queue({.kind = ChangeKind::Axis, .code = static_cast<int>(*a), .pad = e.caxis.which, .value = v, .device = used});
            }
            return;

        case SDL_SENSORUPDATE:
            // Other sensors send the same event type, so the reading is taken only from the
            // accelerometer opened here.
            if (accelerometer_ && e.sensor.which == accelerometerId_)
                SetAccelerometerReading({e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]});
            return;
        default: return;
    }
}

// The first finger down that lands on no widget is the primary pointer until it lifts; the
// layer sees every finger.
void DeviceInput::HandleFinger(const SDL_Event& e) {
    const std::int64_t finger = e.tfinger.fingerId;
    const Vec2 at = LayerPointFromTouch(e.tfinger.x, e.tfinger.y);
    // Worked out before the switch, because lifting the finger clears the owner that this test
    // reads.
    const bool primary = pointerOwner_ == PointerOwner::Finger && finger == fingerId_;
    switch (e.type) {
        case SDL_FINGERDOWN: {
            // Given an id even without a layer, since the game's pointer change carries it as
            // well.
            const int id = FingerPointer(finger, true);
            const bool onWidget = ui_ && ui_->HitsWidget(at);
            if (ui_) ui_->PointerDown(id, at);
            if (pointerOwner_ != PointerOwner::None || onWidget) {
                Queue({.kind = ChangeKind::DeviceUsed, .device = InputDevice::Touch});
                return;
            }
            pointerOwner_ = PointerOwner::Finger;
            fingerId_ = finger;
            Queue({.kind = ChangeKind::Pointer, .code = id, .down = true, .position = PointerFromTouch(e.tfinger.x, e.tfinger.y),
                   .device = InputDevice::Touch});
            return;
        }
        case SDL_FINGERMOTION:
            if (ui_) {
                // A finger that is no longer tracked, as after ReleaseAll, yields 0. That is the
                // mouse's id, so passing it on would move the mouse's pointer.
                if (const int id = FingerPointer(finger, false); id > 0) ui_->PointerMove(id, at);
            }
            if (primary)
                Queue({.kind = ChangeKind::PointerMove, .code = FingerPointer(finger, false),
                       .position = PointerFromTouch(e.tfinger.x, e.tfinger.y)});
            return;
        case SDL_FINGERUP: {
            // Looked up before the erase below, which frees the id for the next finger. The erase
            // runs for every lifted finger, primary or not, or ids would leak upward.
            const int id = FingerPointer(finger, false);
            if (ui_ && id > 0) ui_->PointerUp(id, at);
            fingerPointers_.erase(finger);
            if (!primary) return;
            pointerOwner_ = PointerOwner::None;
            Queue({.kind = ChangeKind::Pointer, .code = id, .down = false, .position = PointerFromTouch(e.tfinger.x, e.tfinger.y)});
            return;
        }
        default: return;
    }
}

// Fingers get the smallest free id from 1 up (0 is the mouse's), so ids stay small and a script's
// second finger is pointer 2 whatever SDL calls it. 0 for a finger that is not down.
int DeviceInput::FingerPointer(std::int64_t fingerId, bool create) {
    if (auto it = fingerPointers_.find(fingerId); it != fingerPointers_.end()) return it->second;
    if (!create) return 0;
    // With pointers 1 and 2 down, lifting 1 and touching again gives the new finger 1, while the
    // other stays 2.
    int id = UiLayer::kMousePointer + 1;
    auto taken = [&](int candidate) {
        return std::any_of(fingerPointers_.begin(), fingerPointers_.end(), [&](const auto& f) { return f.second == candidate; });
    };
    while (taken(id)) ++id;
    fingerPointers_[fingerId] = id;
    return id;
}

// Expects a layer: ui_ is used unchecked here and in the other two forwarders, so callers test it
// first.
void DeviceInput::ForwardKey(const SDL_KeyboardEvent& key) {
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_UP: ui_->Navigate(NavDirection::Up); return;
        case SDL_SCANCODE_DOWN: ui_->Navigate(NavDirection::Down); return;
        case SDL_SCANCODE_LEFT: ui_->Navigate(NavDirection::Left); return;
        case SDL_SCANCODE_RIGHT: ui_->Navigate(NavDirection::Right); return;
        case SDL_SCANCODE_BACKSPACE: ui_->EraseText(); return;
        default: break;
    }
    if (key.repeat) return;  // held arrows and Backspace repeat; a held Enter or Esc does not
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: ui_->Submit(); return;
        case SDL_SCANCODE_ESCAPE: ui_->Back(); return;
        default: return;
    }
}

void DeviceInput::ForwardPadButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: ui_->Navigate(NavDirection::Up); return;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: ui_->Navigate(NavDirection::Down); return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: ui_->Navigate(NavDirection::Left); return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: ui_->Navigate(NavDirection::Right); return;
        case SDL_CONTROLLER_BUTTON_A: ui_->Submit(); return;
        case SDL_CONTROLLER_BUTTON_B: ui_->Back(); return;
        default: return;
    }
}

// The left stick steps the focus as the d-pad does: one step each time it is pushed past
// kStickNavPush along an axis, and again only after it has come back inside kStickNavRest, so
// a stick held over does not run through the menu and one wobbling near the edge does not stutter.
void DeviceInput::ForwardStick(int pad, GamepadAxis axis, float value) {
    // Each axis of each pad remembers the direction it last stepped: 1, -1, or 0 once it has
    // rested. A diagonal push can therefore step both ways.
    int& held = axis == GamepadAxis::LeftX ? stickNav_[pad].x : stickNav_[pad].y;
    const int pushed = value >= kStickNavPush ? 1 : value <= -kStickNavPush ? -1 : 0;
    // Values of 0.6, 0.45, 0.55, 0.2 and 0.6 step twice: 0.45 is not yet rest, so 0.55 doesn't
    // count as new, but 0.2 is. Swinging straight from one side to the other steps again without a
    // rest.
    if (pushed != 0 && pushed != held) {
        if (axis == GamepadAxis::LeftX) ui_->Navigate(pushed > 0 ? NavDirection::Right : NavDirection::Left);
        else ui_->Navigate(pushed > 0 ? NavDirection::Up : NavDirection::Down);  // y is up here
        held = pushed;
    } else if (std::fabs(value) < kStickNavRest) {
        held = 0;
    }
}

// Lets go of whatever is held. The layer's pointers are cancelled immediately; the game's keys,
// pads and pointer follow through the queue, behind the changes that came before.
void DeviceInput::ReleaseAll() {
    // With no owner, a button or finger lifted afterwards queues no second release.
    pointerOwner_ = PointerOwner::None;
    if (ui_) {
        if (mouseHeldInLayer_) ui_->PointerCancel(UiLayer::kMousePointer);
        // The ids come from the map, so the cancels must run before it is cleared.
        for (const auto& [finger, id] : fingerPointers_) ui_->PointerCancel(id);
    }
    mouseHeldInLayer_ = false;
    fingerPointers_.clear();
    Queue({.kind = ChangeKind::ReleaseAll});
}

void DeviceInput::SetAccelerometerReading(Vec3 metresPerSecond2) {
    // From the first reading on, Synthesise passes on the device's acceleration instead of the one
    // made from keys and sticks.
    hasAccelerometer_ = true;
    // Converted on arrival, so the stored value belongs to the orientation in force at that
    // moment.
    acceleration_ = AccelerationInG(metresPerSecond2, orientation_);
}

// ---------------------------------------------------------------- devices

void DeviceInput::OpenSensors() {
    // Does nothing when an accelerometer is already open or SDL's sensor subsystem isn't running,
    // so repeated calls don't open it twice.
    if (accelerometer_ || !SDL_WasInit(SDL_INIT_SENSOR)) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        // A sensor that fails to open is passed over and the next accelerometer is tried.
        if ((accelerometer_ = SDL_SensorOpen(i))) {
            accelerometerId_ = SDL_SensorGetInstanceID(accelerometer_);
            return;
        }
    }
}

void DeviceInput::OpenController(int deviceIndex) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts opens of one controller, so each extra open needs its own close; the map keeps
    // exactly one per instance id.
    if (controllers_.contains(instance)) {
        SDL_GameControllerClose(c);  // already open: drop the extra reference
        return;
    }
    controllers_[instance] = c;
}

void DeviceInput::CloseController(int instance) {
    auto it = controllers_.find(instance);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

// Leaves the map empty and the sensor null, so the destructor can run it again after an earlier
// call without closing anything twice.
void DeviceInput::CloseDevices() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    controllers_.clear();
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    accelerometer_ = nullptr;
    accelerometerId_ = -1;
}

// ---------------------------------------------------------------- polling

void DeviceInput::Poll(Input& input) {
    const auto now = std::chrono::steady_clock::now();
    float dt = 0;
    // The first poll has no earlier one to measure from and gets a dt of 0.
    if (lastPoll_) dt = std::chrono::duration<float>(now - *lastPoll_).count();
    lastPoll_ = now;
    // The cap keeps a long stall, such as a dragged window, from ramping the tilt all the way in
    // one poll.
    Poll(input, std::min(dt, maxPollInterval));
}

void DeviceInput::Poll(Input& input, float dt) {
    keysChanged_.clear();
    buttonsChanged_.clear();
    pointerChanged_ = false;
    // A change that Apply refuses stays at the front and holds back everything behind it, which
    // keeps the order across devices. A key tapped twice between two polls needs four polls: down,
    // up, down, up, so the game sees each edge.
    while (!queue_.empty() && Apply(queue_.front(), input)) {
        // Done when the change is applied, not when it arrives, so the last device switches in the
        // same frame as its input.
        if (queue_.front().device != InputDevice::None) input.SetLastDevice(queue_.front().device);
        queue_.pop_front();
    }
    input.SetScreenSize(drawableWidth_, drawableHeight_);
    input.SetCapabilities({touchScreen_, hasAccelerometer_});
    // Comes last, because it reads action values from the keys, buttons and axes just applied.
    Synthesise(input, dt);
}

void DeviceInput::SetCombinedButton(GamepadButton b, Input& input) const {
    bool held = false;
    // A button is down while at least one pad holds it, so letting go on one pad doesn't release
    // it for another.
    for (const auto& [id, pad] : pads_) held = held || pad.held.contains(b);
    input.SetButton(b, held);
}

void DeviceInput::SetCombinedAxis(GamepadAxis a, Input& input) const {
    // The pad pushed furthest wins, so a second idle pad never cancels the one in use.
    float v = 0;
    for (const auto& [id, pad] : pads_)
        if (auto it = pad.axes.find(a); it != pad.axes.end() && std::fabs(it->second) > std::fabs(v)) v = it->second;
    input.SetGamepadAxis(a, v);
}

// True means the change is done with, even if it had no effect; false means it must wait for a
// later poll. The input must be left as it was before returning false, as the same change is
// applied again.
bool DeviceInput::Apply(const Change& c, Input& input) {
    switch (c.kind) {
        case ChangeKind::Key: {
            const Key key = static_cast<Key>(c.code);
            // A change to the state already in force is dropped without using up the key's one
            // edge for this poll.
            if (input.GetKey(key) == c.down) return true;
            if (!keysChanged_.insert(key).second) return false;
            input.SetKey(key, c.down);
            return true;
        }
        case ChangeKind::Button: {
            const auto b = static_cast<GamepadButton>(c.code);
            Pad& pad = pads_[c.pad];
            if (pad.held.contains(b) == c.down) return true;
            bool othersHold = false;
            for (const auto& [id, p] : pads_) othersHold = othersHold || (id != c.pad && p.held.contains(b));
            // Only an edge of the combined state counts. While another pad holds the button the
            // game sees no change, so this pad's press or release neither waits nor blocks a later
            // one.
            if (!othersHold && !buttonsChanged_.insert(b).second) return false;
            c.down ? (void)pad.held.insert(b) : (void)pad.held.erase(b);
            SetCombinedButton(b, input);
            return true;
        }
        case ChangeKind::Axis: {
            const auto a = static_cast<GamepadAxis>(c.code);
            // Axes have no edges to lose: several values in one poll overwrite each other and the
            // last one stands.
            pads_[c.pad].axes[a] = c.value;
            SetCombinedAxis(a, input);
            return true;
        }
        case ChangeKind::Pointer:
            // Also drops a release for a press that ReleaseAll has already ended.
            if (input.pointerHeld() == c.down) return true;
            if (pointerChanged_) return false;
            pointerChanged_ = true;
            input.SetPointer(c.down, c.position, c.code);
            return true;
        case ChangeKind::PointerMove:
            // After a press or lift in this poll, so that the frame of the edge shows its position.
            if (pointerChanged_) return false;
            // While held, the pointer keeps the id it was pressed with; a move without a press
            // brings its own.
            input.SetPointer(input.pointerHeld(), c.position, input.pointerHeld() ? input.pointerId() : c.code);
            return true;
        // Changes nothing itself; returning true is what makes Poll record the device.
        case ChangeKind::DeviceUsed: return true;
        case ChangeKind::PadRemoved:
        case ChangeKind::ReleaseAll: {
            // Waits for a poll of its own, so that the releases never swallow a press of this one.
            if (!keysChanged_.empty() || !buttonsChanged_.empty() || pointerChanged_) return false;
            if (c.kind == ChangeKind::PadRemoved) pads_.erase(c.pad);
            else pads_.clear();
            // Everything is worked out again from the pads that remain. After one pad is removed,
            // a button held on another stays down; after ReleaseAll no pad is left, so all buttons
            // and axes go to rest.
            for (GamepadButton b : AllGamepadButtons()) SetCombinedButton(b, input);
            for (GamepadAxis a : AllGamepadAxes()) SetCombinedAxis(a, input);
            if (c.kind == ChangeKind::ReleaseAll) {
                for (Key key : AllKeys()) input.SetKey(key, false);
                // Lifted where it last was, so the release doesn't make the pointer jump.
                if (input.pointerHeld()) input.SetPointer(false, input.pointerPosition());
            }
            return true;
        }
    }
    return true;
}

void DeviceInput::Synthesise(Input& input, float dt) {
    using Source = Input::ActionSource;
    const InputBindings& bindings = input.bindings();
    // A named axis is its positive action's push minus its negative one's, the keys and buttons
    // apart from the sticks and triggers (the tilt weighs them differently).
    auto parts = [&](const NamedAxisBinding& axis, float& buttons, float& sticks) {
        // Opposite actions cancel: with left and right both held, 1 - 1 gives 0.
        buttons = input.GetActionValue(axis.positive, Source::Buttons) - input.GetActionValue(axis.negative, Source::Buttons);
        sticks = input.GetActionValue(axis.positive, Source::Axes) - input.GetActionValue(axis.negative, Source::Axes);
    };

    float keys = 0, stick = 0;
    // Without a binding for the tilt axis both parts stay 0, so the lean returns to level.
    if (const NamedAxisBinding* tilt = bindings.FindNamedAxis(bindings.tiltAxis)) parts(*tilt, keys, stick);
    // The player's sensitivity scales both leans (and how far they may go together).
    const float gain = input.steeringSensitivity();
    // Keys and stick together can't lean further than the stronger of them alone. With keyTilt
    // 0.5, stickTilt 0.3 and a gain of 1, both pushed fully ask for 0.8 and get 0.5.
    const float limit = std::max(keyTilt, stickTilt) * gain;
    const float target = Clamp((keys * keyTilt + stick * stickTilt) * gain, -limit, limit);
    tilt_ = RampTilt(tilt_, target, dt, tiltRiseRate, tiltFallRate);

    if (hasAccelerometer_) {
        input.SetAcceleration(acceleration_);
    } else {
        // A device leaning sideways by tilt_ g, otherwise flat with the screen up.
        const float x = Clamp(tilt_, -1.0f, 1.0f);
        // z completes a vector of length 1, as gravity is 1 g however the device leans: x = 0.6
        // gives z = -0.8. The clamp above keeps the root's argument from going negative.
        input.SetAcceleration({x, 0, -std::sqrt(1 - x * x)});
    }

    for (const NamedAxisBinding& axis : bindings.namedAxes) {
        float buttons = 0, sticks = 0;
        parts(axis, buttons, sticks);
        // Named axes add both parts with equal weight and without the ramp, so they respond in the
        // same poll while the tilt builds up over several.
        input.SetAxis(axis.name, buttons + sticks);
    }
}

}  // namespace Kestrel::Engine
