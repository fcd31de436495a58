#include "controls/on_screen_controls.h"

#include <string_view>

#include "controls/game_bindings.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel {

namespace {

using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::Key;

// The keys' colour in the hint line: the HUD's amber, so they read as things to press.
constexpr std::string_view kKeyColor = "#FFC24A";

std::string KeyLabel(Key key) {
    switch (key) {
        case Key::Up: return "\u2191";
        case Key::Down: return "\u2193";
        case Key::Left: return "\u2190";
        case Key::Right: return "\u2192";
        case Key::Escape: return "Esc";
        case Key::Return: return "Enter";
        default: return std::string(Engine::KeyName(key));
    }
}

std::string ButtonLabel(GamepadButton b) {
    switch (b) {
        case GamepadButton::A: return "A";
        case GamepadButton::B: return "B";
        case GamepadButton::X: return "X";
        case GamepadButton::Y: return "Y";
        case GamepadButton::Back: return "Back";
        case GamepadButton::Start: return "Start";
        case GamepadButton::LeftShoulder: return "LB";
        case GamepadButton::RightShoulder: return "RB";
        case GamepadButton::LeftStick: return "LS";
        case GamepadButton::RightStick: return "RS";
        case GamepadButton::DPadUp: return "D-pad \u2191";
        case GamepadButton::DPadDown: return "D-pad \u2193";
        case GamepadButton::DPadLeft: return "D-pad \u2190";
        case GamepadButton::DPadRight: return "D-pad \u2192";
        default: return std::string(Engine::GamepadButtonName(b));
    }
}

std::string AxisLabel(GamepadAxis a) {
    switch (a) {
        case GamepadAxis::LeftX:
        case GamepadAxis::LeftY: return "Left stick";
        case GamepadAxis::RightX:
        case GamepadAxis::RightY: return "Right stick";
        case GamepadAxis::LeftTrigger: return "LT";
        case GamepadAxis::RightTrigger: return "RT";
    }
    return {};
}

// What works an action on this kind of device: the first key, or for a pad its first axis (the
// triggers and the stick are what a pad player drives with) and else its first button.
std::string Label(const Engine::InputBindings& bindings, std::string_view action, OnScreenControls::Offer offer) {
    const Engine::ActionBinding* a = bindings.FindAction(action);
    if (!a) return {};
    if (offer == OnScreenControls::Offer::Keyboard) return a->keys.empty() ? std::string() : KeyLabel(a->keys.front());
    if (!a->axes.empty()) return AxisLabel(a->axes.front().axis);
    return a->buttons.empty() ? std::string() : ButtonLabel(a->buttons.front());
}

}  // namespace

std::string OnScreenControls::HintText(const Engine::InputBindings& bindings, Offer offer) {
    // One entry per control; a pair of actions shows both of its keys ("E/Q"), or one when the
    // same stick works both.
    const struct {
        std::string_view text, first, second;
    } entries[] = {
        {"Gas", Actions::kGas, {}},
        {"Brake", Actions::kBrake, {}},
        {"Steer", Actions::kSteerLeft, Actions::kSteerRight},
        {"Shift", Actions::kShiftUp, Actions::kShiftDown},
        {"Camera", Actions::kCamera, {}},
        {"Reset", Actions::kReset, {}},
        {"Pause", Actions::kPause, {}},
    };
    auto key = [](const std::string& label) { return "<b><color=" + std::string(kKeyColor) + ">" + label + "</color></b>"; };
    std::string out;
    for (const auto& e : entries) {
        const std::string a = Label(bindings, e.first, offer);
        const std::string b = e.second.empty() ? std::string() : Label(bindings, e.second, offer);
        if (a.empty() && b.empty()) continue;
        std::string keys = a.empty() ? key(b) : key(a);
        if (!a.empty() && !b.empty() && a != b) keys += "/" + key(b);
        if (!out.empty()) out += "   ";
        out += keys + " " + std::string(e.text);
    }
    return out;
}

void OnScreenControls::OnStart() { Show(Wanted()); }

void OnScreenControls::OnFrame() {
    if (const Offer wanted = Wanted(); wanted != offer_) Show(wanted);
    // Written again every frame (a text that stays the same costs nothing): a rebinding shows at once.
    if (offer_ != Offer::Touch) WriteHints();
}

void OnScreenControls::WriteHints() {
    Engine::Text* t = keyHintText.get();
    if (!t) return;
    // The line depends on the actions table and the device only; the text is compared too, in case
    // something else wrote it.
    const Engine::Input& input = runtime().input();
    if (hintWritten_ && hintOffer_ == offer_ && hintBindingsVersion_ == input.bindingsVersion() && t->text() == lastHint_)
        return;
    std::string text = HintText(input.bindings(), offer_);
    hintBindingsVersion_ = input.bindingsVersion();
    hintOffer_ = offer_;
    hintWritten_ = true;
    lastHint_ = text;
    if (text == t->text()) return;
    t->set_text(std::move(text));
    // The widget as wide as the line, measured in canvas units (the layout at a scale of 1).
    Engine::GameObject* hints = keyHints.get();
    Engine::RectTransform* rect = hints ? hints->GetComponent<Engine::RectTransform>() : nullptr;
    Engine::FontCache& fonts = Engine::UiLayer::Of(runtime()).fonts();
    std::string error;
    if (rect && fonts.Load(error)) rect->sizeDelta.x = t->Layout(fonts, 0, 1).width + 2 * keyHintPadding;
}

OnScreenControls::Offer OnScreenControls::Wanted() const {
    const Engine::Input& in = runtime().input();
    switch (in.lastDevice()) {
        case Engine::InputDevice::Touch:
        case Engine::InputDevice::Mouse: return Offer::Touch;
        case Engine::InputDevice::Keyboard: return Offer::Keyboard;
        case Engine::InputDevice::Gamepad: return Offer::Gamepad;
        case Engine::InputDevice::None: break;
    }
    return in.capabilities().touchScreen ? Offer::Touch : Offer::Keyboard;
}

void OnScreenControls::Show(Offer offer) {
    offer_ = offer;
    for (const auto& b : touchButtons)
        if (Engine::GameObject* o = b.get()) o->SetActive(offer == Offer::Touch);
    if (Engine::GameObject* h = keyHints.get()) h->SetActive(offer != Offer::Touch);
    if (offer != Offer::Touch) WriteHints();
}

}  // namespace Kestrel
