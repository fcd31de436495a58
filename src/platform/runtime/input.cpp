/*
 * Turns raw keys, buttons and controller axes into answers about named actions. SetBindings stores
 * the table and lays out one latch per bound axis in a single flat vector. UpdateActions then
 * moves those latches once per frame, after the source has polled, and GetAction and GetActionDown
 * read them, so both see axis changes only after that call. GetActionValue passes the latches by
 * and reads the axes as they are now.
 */
#include "platform/runtime/input.h"

#include <algorithm>
#include <cmath>

namespace Kestrel::Engine {

void Input::SetSteeringSensitivity(float s) {
    // Clamp alone would not settle a NaN, so anything not finite becomes the neutral factor 1; 10
    // becomes 3 and 0 becomes 0.25.
    steeringSensitivity_ = std::isfinite(s) ? Clamp(s, kMinSteeringSensitivity, kMaxSteeringSensitivity) : 1.0f;
}

void Input::SetTiltNeutral(Vec3 reading) {
    constexpr float kMinReading = 0.2f;  // g: less is no hold of a device
    const bool usable = std::isfinite(reading.x) && std::isfinite(reading.y) && std::isfinite(reading.z) &&
                        reading.Length() >= kMinReading;
    // An unusable reading puts level back to flat, whatever neutral was set before. A usable one
    // is stored at unit length, so only its direction matters.
    tiltNeutral_ = usable ? reading.Normalized() : Vec3{0, 0, -1};
    neutralTurn_ = FromToRotation(tiltNeutral_, {0, 0, -1});
}

void Input::SetBindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    ++bindingsVersion_;
    std::size_t axes = 0;
    for (const ActionBinding& a : bindings_.actions) axes += a.axes.size();
    // Each latch starts released, so a trigger already past its press point counts as a new press
    // at the next UpdateActions.
    latches_.assign(axes, AxisLatch{});
}

float Input::AxisValue(const AxisBinding& binding) const {
    // The unwanted half reads 0: a stick at -0.8 gives 0.8 for direction -1 and 0 for direction
    // +1.
    return std::max(0.0f, GetGamepadAxis(binding.axis) * (binding.direction < 0 ? -1.0f : 1.0f));
}

void Input::UpdateActions() {
    std::size_t i = 0;
    for (const ActionBinding& action : bindings_.actions) {
        for (const AxisBinding& axis : action.axes) {
            AxisLatch& latch = latches_[i++];
            const float v = AxisValue(axis);
            // With pressAt 0.5 and releaseAt 0.3, a push to 0.6 presses, easing to 0.4 still
            // holds, and 0.29 lets go.
            const bool held = latch.held ? v >= axis.releaseAt : v >= axis.pressAt;
            latch.pressed = held && !latch.held;
            latch.held = held;
        }
    }
}

namespace {

// The first latch of `action` among all of them: the latches follow the bindings' order.
std::size_t FirstLatch(const InputBindings& bindings, const ActionBinding& action) {
    std::size_t i = 0;
    for (const ActionBinding& a : bindings.actions) {
        // Compared by address, so `action` must be the table's own element, as FindAction returns
        // it, and not a copy.
        if (&a == &action) return i;
        i += a.axes.size();
    }
    return i;
}

}  // namespace

bool Input::GetAction(std::string_view name) const {
    const ActionBinding* action = bindings_.FindAction(name);
    if (!action) return false;
    for (Key k : action->keys)
        if (GetKey(k)) return true;
    for (GamepadButton b : action->buttons)
        if (GetButton(b)) return true;
    const std::size_t first = FirstLatch(bindings_, *action);
    for (std::size_t i = 0; i < action->axes.size(); ++i)
        if (latches_[first + i].held) return true;
    return false;
}

bool Input::GetActionDown(std::string_view name) const {
    const ActionBinding* action = bindings_.FindAction(name);
    if (!action) return false;
    for (Key k : action->keys)
        if (GetKeyDown(k)) return true;
    for (GamepadButton b : action->buttons)
        if (GetButtonDown(b)) return true;
    const std::size_t first = FirstLatch(bindings_, *action);
    for (std::size_t i = 0; i < action->axes.size(); ++i)
        if (latches_[first + i].pressed) return true;
    return false;
}

float Input::GetActionValue(std::string_view name, ActionSource source) const {
    const ActionBinding* action = bindings_.FindAction(name);
    if (!action) return 0;
    float buttons = 0, axes = 0;
    for (Key k : action->keys)
        if (GetKey(k)) buttons = 1;
    for (GamepadButton b : action->buttons)
        if (GetButton(b)) buttons = 1;
    for (const AxisBinding& axis : action->axes) axes = std::max(axes, AxisValue(axis));
    switch (source) {
        case ActionSource::Buttons: return buttons;
        case ActionSource::Axes: return std::min(axes, 1.0f);
        case ActionSource::All: break;
    }
    return std::min(std::max(buttons, axes), 1.0f);
}

}  // namespace Kestrel::Engine
