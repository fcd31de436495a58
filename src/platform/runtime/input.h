// The input state of one frame, filled by an input source: the device (keyboard, pointer, touch,
// game controller, accelerometer) or a script (tests and the built-in driver). Game code only
// reads it: the raw keys, buttons and axes, or the game's actions through the bindings table the
// game handed over (see input_bindings.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/input_bindings.h"
#include "platform/runtime/input_keys.h"

namespace Kestrel::Engine {

// The kind of device a player used last: the HUD shows touch buttons or key hints by it.
enum class InputDevice : std::uint8_t { None, Keyboard, Mouse, Touch, Gamepad };

class Input {
public:
    // The primary pointer's id for a source that has no interface layer to tell (a script of a
    // test, the built-in driver): no press of the layer's is ever this one.
    static constexpr int kUnsharedPointer = -1;

    // Named axes in -1..1 ("Horizontal", "Vertical").
    float GetAxis(std::string_view name) const {
        auto it = axes_.find(std::string(name));
        return it == axes_.end() ? 0.0f : it->second;
    }
    bool GetKey(Key k) const { return held_.contains(k); }
    bool GetKeyDown(Key k) const { return pressed_.contains(k); }  // went down this frame
    bool GetKeyUp(Key k) const { return released_.contains(k); }
    // Any connected game controller (all of them count as one).
    bool GetButton(GamepadButton b) const { return buttonsHeld_.contains(b); }
    bool GetButtonDown(GamepadButton b) const { return buttonsPressed_.contains(b); }
    bool GetButtonUp(GamepadButton b) const { return buttonsReleased_.contains(b); }
    float GetGamepadAxis(GamepadAxis a) const {
        auto it = gamepadAxes_.find(a);
        return it == gamepadAxes_.end() ? 0.0f : it->second;
    }
    // Device acceleration in g, the way gravity pulls: (0, 0, -1) lying flat with the screen up.
    // In the frame of the screen as held (x right, y up the screen, z out of it), turned so that
    // the reading the player chose as level (tiltNeutral) reads (0, 0, -1).
    Vec3 acceleration() const { return neutralTurn_ * acceleration_; }
    // The reading as the device gave it.
    Vec3 rawAcceleration() const { return acceleration_; }
    // Primary pointer (mouse or first touch), in pixels from the bottom-left corner.
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    Vec3 pointerPosition() const { return pointerPosition_; }
    // The interface layer's id of the primary pointer's present (or last) press: the mouse's or a
    // finger's, so that a press that landed on a widget can be told from a swipe.
    int pointerId() const { return pointerId_; }
    // What the player last pressed or pushed (None until then).
    InputDevice lastDevice() const { return lastDevice_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // ---- what the device has, as its source reports it (a desktop has neither; a phone both)
    struct Capabilities {
        bool touchScreen = false;
        bool accelerometer = false;
    };
    const Capabilities& capabilities() const { return capabilities_; }
    void SetCapabilities(Capabilities c) { capabilities_ = c; }

    // ---- the player's tuning, kept with the bindings (input_settings.h)
    // How far the steering keys and stick lean the tilt a source synthesises, as a factor of the
    // source's own lean; 0.25..3, so that steering never dies or jumps to full lock on a tap.
    static constexpr float kMinSteeringSensitivity = 0.25f, kMaxSteeringSensitivity = 3.0f;
    float steeringSensitivity() const { return steeringSensitivity_; }
    void SetSteeringSensitivity(float s);
    // The raw reading taken as level ("centre here"); (0, 0, -1), flat, by default. A reading
    // shorter than 0.2 g (a device in free fall, or nonsense) is refused and the default kept.
    Vec3 tiltNeutral() const { return tiltNeutral_; }
    void SetTiltNeutral(Vec3 reading);

    // ---- actions, by the bindings table. Unknown actions are never held.
    void SetBindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }
    // Counts SetBindings calls: whoever shows the table can tell it changed without comparing it.
    std::uint64_t bindingsVersion() const { return bindingsVersion_; }
    // A bound key or button is held, or a bound axis is past its press point (and has not come
    // back below its release point since).
    bool GetAction(std::string_view action) const;
    // A bound key or button went down this frame, or a bound axis passed its press point. Each
    // one counts: a second key pressed while the first is held is a press of its own.
    bool GetActionDown(std::string_view action) const;
    // How far the action is pushed, 0..1: 1 while a bound key or button is held (Buttons), the
    // furthest bound axis along its direction (Axes), or the larger of the two (All).
    enum class ActionSource { All, Buttons, Axes };
    float GetActionValue(std::string_view action, ActionSource source = ActionSource::All) const;

    // For input sources: per-frame edges are cleared by BeginFrame().
    void BeginFrame() {
        pressed_.clear();
        released_.clear();
        buttonsPressed_.clear();
        buttonsReleased_.clear();
        pointerDown_ = pointerUp_ = false;
        for (AxisLatch& latch : latches_) latch.pressed = false;
    }
    // For the runtime, once the source has polled: the bound axes pass or leave their press points.
    void UpdateActions();
    void SetAxis(std::string name, float v) { axes_[std::move(name)] = Clamp(v, -1.0f, 1.0f); }
    void SetKey(Key k, bool down) {
        if (down && !held_.contains(k)) { held_.insert(k); pressed_.insert(k); }
        if (!down && held_.contains(k)) { held_.erase(k); released_.insert(k); }
    }
    void SetButton(GamepadButton b, bool down) {
        if (down && !buttonsHeld_.contains(b)) { buttonsHeld_.insert(b); buttonsPressed_.insert(b); }
        if (!down && buttonsHeld_.contains(b)) { buttonsHeld_.erase(b); buttonsReleased_.insert(b); }
    }
    void SetGamepadAxis(GamepadAxis a, float v) {
        const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
        gamepadAxes_[a] = Clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
    }
    void SetAcceleration(Vec3 a) { acceleration_ = a; }
    void SetPointer(bool held, Vec3 position, int id = kUnsharedPointer) {
        if (held && !pointerHeld_) pointerDown_ = true;
        if (!held && pointerHeld_) pointerUp_ = true;
        if (held || pointerHeld_) pointerId_ = id;  // a move of a lifted pointer keeps its last press's id
        pointerHeld_ = held;
        pointerPosition_ = position;
    }
    void SetLastDevice(InputDevice device) { lastDevice_ = device; }
    void SetScreenSize(int w, int h) { screenWidth_ = w; screenHeight_ = h; }

private:
    // One per AxisBinding of the bindings, in their order.
    struct AxisLatch {
        bool held = false, pressed = false;
    };
    float AxisValue(const AxisBinding& binding) const;

    InputBindings bindings_;
    std::uint64_t bindingsVersion_ = 0;
    std::vector<AxisLatch> latches_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<Key> held_, pressed_, released_;
    std::set<GamepadButton> buttonsHeld_, buttonsPressed_, buttonsReleased_;
    std::map<GamepadAxis, float> gamepadAxes_;
    Vec3 acceleration_{0, 0, -1};  // lying flat, screen up
    Vec3 tiltNeutral_{0, 0, -1};
    Quat neutralTurn_ = Quat::Identity();  // tiltNeutral_ onto (0, 0, -1), the shortest way
    float steeringSensitivity_ = 1;
    Capabilities capabilities_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec3 pointerPosition_;
    int pointerId_ = kUnsharedPointer;
    InputDevice lastDevice_ = InputDevice::None;
    int screenWidth_ = 1280, screenHeight_ = 720;
};

// Something that writes the input state once per frame, before anything reads it.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(Input& input) = 0;
};

}  // namespace Kestrel::Engine
