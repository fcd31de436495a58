// The controls page of the title menus: the bindings table shown as rows of slots (two keys and a
// pad button per action), each rebound by choosing it and pressing the new key or button; the
// steering sensitivity of keys and sticks; "centre here" for a tilt device, which takes the
// present reading as level; and a reset to the game's defaults. The input layer keeps all of it in
// its own file (platform/runtime/input_settings.h), written when the page is left or reset.
//
// While a slot waits for its key, a small modal dialog says so: Esc cancels (so Esc itself is not
// bound from here: it stays the pause key unless the defaults are changed), as does a click or
// the timeout; a pad slot takes any pad button, B included, and ignores the back action for that.
// The press that chose the slot (Enter, pad A, a click) is never taken as the new binding.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/input_bindings.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class Button;
class Slider;
class Text;
}  // namespace Kestrel::Engine

namespace Kestrel {

class TitleUI;

class ControlsPage : public Engine::Component {
public:
    enum class SlotKind { Key, Pad };
    struct Slot {
        Engine::Ref<Engine::Button> button;  // its label shows what the slot holds
        std::string action;                  // the bindings' name ("Gas")
        std::string label;                   // the action as the page names it ("Gas")
        SlotKind kind = SlotKind::Key;
        std::size_t index = 0;               // which key (or button) of the action
    };

    // Under an action's name: what else works it that has no slot here (its sticks and
    // triggers, and pad buttons past the first), as the bindings stand.
    struct AlsoLine {
        std::string action;
        Engine::Ref<Engine::Text> text;
    };

    Engine::Ref<TitleUI> title;
    std::string headerText = "Controls";
    Engine::Ref<Engine::GameObject> controlsUI;
    std::vector<Slot> slots;
    std::vector<AlsoLine> alsoLines;
    Engine::Ref<Engine::Slider> sensitivitySlider;  // Input's kMin..kMaxSteeringSensitivity
    Engine::Ref<Engine::Text> sensitivityValue;
    Engine::Ref<Engine::Button> centreTiltButton;   // usable only with an accelerometer
    Engine::Ref<Engine::Text> statusText;           // what the last change did, or why it did not
    Engine::Ref<Engine::GameObject> captureDialog;  // modal: "Press a key for Gas"
    Engine::Ref<Engine::Text> captureText;
    Engine::InputBindings defaults;                 // the game's table, for the reset
    float captureTimeout = 8.0f;  // s (unscaled) a slot waits before it gives up: time to find a key

    void Show();
    // Leaves for the main menu, keeping what was changed.
    void OnBack();
    void BeginCapture(std::size_t slot);
    void CancelCapture();
    bool capturing() const { return capturing_ >= 0; }
    // Waiting for a pad button: the back action (pad B) is then a button to bind, not a cancel.
    bool capturingPad() const { return capturing() && slots[static_cast<std::size_t>(capturing_)].kind == SlotKind::Pad; }
    void ResetToDefaults();
    void OnSensitivityChanged(float value);
    void CentreTilt();
    // Writes the settings file; says so on the page when it fails.
    bool Save();

    // The slot's binding as its button shows it ("W", "RB", "-").
    std::string SlotText(const Slot& slot) const;

protected:
    void OnFrame() override;

private:
    void Refresh();
    void Capture(std::size_t slot);
    void Finish(const std::string& status);

    int capturing_ = -1;
    std::uint64_t captureFrame_ = 0;  // the frame it began: its presses chose the slot
    double captureStarted_ = 0;
    bool dirty_ = false;
};

}  // namespace Kestrel
