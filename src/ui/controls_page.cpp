/*
 * Shows the bindings and changes them, with capturing_ as the state: -1 when idle, otherwise the
 * index of the slot waiting for a press. BeginCapture sets it, OnFrame watches for a timeout, Esc
 * or a press, Capture applies the press, and Finish is the one way back to idle. Changes act on
 * the live input at once, while dirty_ marks that the settings file is behind. OnBack and
 * ResetToDefaults write it through Save.
 */
#include "ui/controls_page.h"

#include "platform/files/file_error.h"
#include "platform/runtime/input_rebinding.h"
#include "platform/runtime/input_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/text/format.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"
#include "presentation/background_music.h"
#include "ui/binding_text.h"
#include "ui/title_ui.h"

namespace Kestrel {

using Engine::GamepadButton;
using Engine::Key;

namespace {

constexpr const char* kNone = "\u2014";  // an empty slot

// A text the page lacks is skipped, so callers need no test of their own.
void SetText(const Engine::Ref<Engine::Text>& t, std::string s) {
    if (Engine::Text* text = t.get()) text->set_text(std::move(s));
}

}  // namespace

std::string ControlsPage::SlotText(const Slot& slot) const {
    const Engine::ActionBinding* a = runtime().input().bindings().FindAction(slot.action);
    if (!a) return kNone;
    // A slot may point past the end of the list: with one key bound, the slot of index 1 shows the
    // dash.
    if (slot.kind == SlotKind::Key) return slot.index < a->keys.size() ? KeyDisplayName(a->keys[slot.index]) : kNone;
    return slot.index < a->buttons.size() ? ButtonDisplayName(a->buttons[slot.index]) : kNone;
}

void ControlsPage::Show() {
    if (!title || !controlsUI) return;
    title->ShowOtherPage(*controlsUI, headerText);
    // Set before Refresh, which leaves the status line alone, so the hint stays until something
    // else reports.
    SetText(statusText, "Choose a slot, then press the key or pad button for it.");
    Refresh();
}

void ControlsPage::Refresh() {
    const Engine::Input& input = runtime().input();
    for (const Slot& slot : slots)
        if (Engine::Button* b = slot.button.get())
            if (Engine::Text* label = Engine::Ui::LabelOf(*b)) label->set_text(SlotText(slot));
    for (const AlsoLine& line : alsoLines) {
        const Engine::ActionBinding* a = input.bindings().FindAction(line.action);
        // Collects what has no slot of its own: all the axes, and the buttons beyond those shown
        // in pad slots.
        Engine::ActionBinding rest;
        if (a) {
            rest.axes = a->axes;
            std::size_t padSlots = 0;
            // Each matching pad slot adds 1. With buttons Y and RB and one pad slot, Y is skipped
            // and the line reads "and RB". This takes it that an action's pad slots show its first
            // buttons, counted from index 0.
            for (const Slot& slot : slots) padSlots += slot.action == line.action && slot.kind == SlotKind::Pad;
            if (a->buttons.size() > padSlots)
                rest.buttons.assign(a->buttons.begin() + static_cast<std::ptrdiff_t>(padSlots), a->buttons.end());
        }
        const std::string text = PadText(rest);
        SetText(line.text, text.empty() ? "" : "and " + text);
    }
    // Set without notifying, so that showing the value is not taken for a change by the player,
    // which would set dirty_.
    if (Engine::Slider* s = sensitivitySlider.get()) s->SetValueWithoutNotify(input.steeringSensitivity());
    SetText(sensitivityValue, Engine::Format("{0:f2}x", input.steeringSensitivity()));
    if (Engine::Button* b = centreTiltButton.get()) b->interactable = input.capabilities().accelerometer;
}

void ControlsPage::OnBack() {
    // Cancelled first, so that no slot is left waiting on a page that is no longer shown.
    if (capturing()) CancelCapture();
    // The page is left even if saving fails. dirty_ then stays set, and the next time the page is
    // left it tries again.
    if (dirty_) Save();
    if (title) title->EnterMainMenuNegative();
}

// ---------------------------------------------------------------- rebinding

void ControlsPage::BeginCapture(std::size_t slot) {
    // OnFrame and capturingPad index slots with capturing_ and make no check, so the range is
    // enforced here. The slot list must not shrink during a capture.
    if (slot >= slots.size()) return;
    capturing_ = static_cast<int>(slot);
    // OnFrame uses the frame number to ignore the press that chose the slot, and the unscaled
    // clock for the timeout, which therefore runs the same at any time scale.
    captureFrame_ = runtime().time().frameCount;
    captureStarted_ = runtime().time().unscaledTime;
    const Slot& s = slots[slot];
    SetText(captureText, s.kind == SlotKind::Key ? "Press a key for <b>" + s.label + "</b>\nEsc cancels"
                                                 : "Press a pad button for <b>" + s.label + "</b>\nEsc cancels");
    if (Engine::GameObject* d = captureDialog.get()) d->SetActive(true);
}

void ControlsPage::CancelCapture() {
    if (!capturing()) return;
    Finish("Nothing changed.");
}

void ControlsPage::Finish(const std::string& status) {
    // Kept before it is cleared, because the focus goes back to this slot's button at the end.
    const int slot = capturing_;
    capturing_ = -1;
    if (Engine::GameObject* d = captureDialog.get()) d->SetActive(false);
    SetText(statusText, status);
    Refresh();
    // The keys go on from the slot that was rebound.
    if (slot >= 0 && slots[static_cast<std::size_t>(slot)].button)
        if (Engine::UiLayer* ui = runtime().FindService<Engine::UiLayer>()) ui->SetFocus(slots[static_cast<std::size_t>(slot)].button.get());
}

// The order of the checks matters: first the frame of the choosing press, then the timeout, then
// Esc, and only then a new binding.
void ControlsPage::OnFrame() {
    if (!capturing()) return;
    const Engine::Time& time = runtime().time();
    if (time.frameCount == captureFrame_) return;  // the press that chose the slot
    if (time.unscaledTime - captureStarted_ > captureTimeout) {
        Finish("No key came: nothing changed.");
        return;
    }
    const Engine::Input& input = runtime().input();
    // Tested ahead of the slot's kind, so Esc cancels for a pad slot too and does not reach the
    // key search below.
    if (input.GetKeyDown(Key::Escape)) {
        CancelCapture();
        return;
    }
    const Slot& slot = slots[static_cast<std::size_t>(capturing_)];
    if (slot.kind == SlotKind::Key) {
        // This only finds out that some key went down. Capture searches again in the same frame
        // for which one it was, so it must be called at once and not put off to a later frame.
        for (Key k : Engine::AllKeys())
            if (input.GetKeyDown(k)) return Capture(static_cast<std::size_t>(capturing_));
    } else {
        for (GamepadButton b : Engine::AllGamepadButtons())
            if (input.GetButtonDown(b)) return Capture(static_cast<std::size_t>(capturing_));
    }
}

void ControlsPage::Capture(std::size_t index) {
    Engine::Input& input = runtime().input();
    const Slot& slot = slots[index];
    // A copy is edited, so the live table stays as it was unless the outcome below is accepted.
    Engine::InputBindings bindings = input.bindings();
    Engine::Rebinding r;
    std::string name;
    if (slot.kind == SlotKind::Key) {
        // The starting value is a placeholder, replaced because OnFrame has just seen a press. If
        // several keys go down in one frame, the last in AllKeys order wins.
        Key key = Key::A;
        for (Key k : Engine::AllKeys())
            if (input.GetKeyDown(k)) key = k;
        name = KeyDisplayName(key);
        r = Engine::AssignKey(bindings, slot.action, slot.index, key);
    } else {
        GamepadButton button = GamepadButton::A;
        for (GamepadButton b : Engine::AllGamepadButtons())
            if (input.GetButtonDown(b)) button = b;
        name = ButtonDisplayName(button);
        r = Engine::AssignButton(bindings, slot.action, slot.index, button);
    }
    // Gives the page's label for an action, or the action's own name when no slot shows it.
    auto labelOf = [&](const std::string& action) {
        for (const Slot& s : slots)
            if (s.action == action) return s.label;
        return action;
    };
    using Outcome = Engine::Rebinding::Outcome;
    std::string status;
    // r.other is read only for Swapped, Moved and Refused, the outcomes in which a second action
    // is involved.
    switch (r.outcome) {
        case Outcome::Unchanged: status = name + " already works " + slot.label + "."; break;
        case Outcome::Assigned: status = name + " now works " + slot.label + "."; break;
        case Outcome::Swapped: status = name + " now works " + slot.label + "; " + labelOf(r.other) + " took its old one."; break;
        case Outcome::Moved: status = name + " now works " + slot.label + " instead of " + labelOf(r.other) + "."; break;
        case Outcome::Refused:
            status = name + " is the only one of " + labelOf(r.other) + ": give " + labelOf(r.other) + " another first.";
            break;
    }
    // Refused and Unchanged drop the edited copy: nothing is marked for saving and no accept sound
    // plays, but the status still says why.
    if (r.outcome != Outcome::Refused && r.outcome != Outcome::Unchanged) {
        input.SetBindings(std::move(bindings));
        dirty_ = true;
        if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
    }
    Finish(status);
}

// ---------------------------------------------------------------- the rest of the page

void ControlsPage::ResetToDefaults() {
    if (capturing()) CancelCapture();
    Engine::InputSettings::Defaults(defaults).ApplyTo(runtime().input());
    if (SoundEffects* se = SoundEffects::global()) se->PlayCancelSE();
    // Set before Save, so that a failed write is tried again when the page is left.
    dirty_ = true;
    // On failure Save has already put its error in the status line, which this message must not
    // cover.
    if (Save()) SetText(statusText, "Back to the game's own controls.");
    Refresh();
}

void ControlsPage::OnSensitivityChanged(float value) {
    Engine::Input& input = runtime().input();
    input.SetSteeringSensitivity(value);
    // Reads the value back from the input, so the label shows what is in force, not what the
    // slider sent. The file is left for later, as dragging the slider can bring many calls.
    SetText(sensitivityValue, Engine::Format("{0:f2}x", input.steeringSensitivity()));
    dirty_ = true;
}

void ControlsPage::CentreTilt() {
    Engine::Input& input = runtime().input();
    if (!input.capabilities().accelerometer) return;
    // The present raw reading becomes the neutral position, so the device should be held as for
    // driving when this is called. It is written to the file on leaving the page.
    input.SetTiltNeutral(input.rawAcceleration());
    dirty_ = true;
    SetText(statusText, "Level is now the way the device is held.");
}

// An exception from the write ends here: it is shown on the page and reported to the runtime, and
// callers see only false. dirty_ is cleared only after the write has succeeded.
bool ControlsPage::Save() {
    try {
        Engine::WriteInputSettings(runtime().persistentDataPath, Engine::InputSettings::From(runtime().input()));
        dirty_ = false;
        return true;
    } catch (const std::exception& e) {
        SetText(statusText, std::string("<color=#FF5A5A>Not saved: ") + e.what() + "</color>");
        runtime().ReportError(std::string("controls: ") + e.what());
        return false;
    }
}

}  // namespace Kestrel
