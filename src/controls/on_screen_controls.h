// Which controls the HUD offers: the on-screen pedals, pause and reset buttons to a player who
// touches the screen (and on a touch device from the start), or a small line of key hints to a
// keyboard or pad player. The hints are written from the bindings table the input holds, so a key
// bound elsewhere shows as bound. A mouse press counts as touching: a mouse player gets the
// buttons to click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/input_bindings.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class GameObject;
class Text;
}  // namespace Kestrel::Engine

namespace Kestrel {

class OnScreenControls : public Engine::Component {
public:
    enum class Offer { Touch, Keyboard, Gamepad };

    std::vector<Engine::Ref<Engine::GameObject>> touchButtons;  // pedals, pause, reset
    Engine::Ref<Engine::GameObject> keyHints;                   // shown to keyboard and pad players
    Engine::Ref<Engine::Text> keyHintText;                      // rich text, filled from the bindings
    // Canvas units on each side of the hint line: the keyHints widget is made as wide as its text
    // and this (a pad's names are longer than a keyboard's, and keys may be bound to anything).
    float keyHintPadding = 20;

    Offer offer() const { return offer_; }
    // The hint line for keyboard or pad ("↑ Gas  ↓ Brake ..."), with the keys in bold and colour.
    static std::string HintText(const Engine::InputBindings& bindings, Offer offer);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Offer Wanted() const;
    void Show(Offer offer);
    void WriteHints();
    Offer offer_ = Offer::Touch;
    // What the hint line was last made from, so that an unchanged table is not turned into text again.
    std::uint64_t hintBindingsVersion_ = 0;
    Offer hintOffer_ = Offer::Touch;
    bool hintWritten_ = false;
    std::string lastHint_;
};

}  // namespace Kestrel
