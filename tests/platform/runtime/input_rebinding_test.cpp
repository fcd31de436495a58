// Rebinding a slot: a key another action has is swapped with the slot's old one; into an empty
// slot it moves when that action keeps another key, and is refused when it is its only one.
#include "platform/runtime/input_rebinding.h"

#include <gtest/gtest.h>

namespace Kestrel::Engine {
namespace {

// The counts matter to the cases: Gas and Brake hold two keys, so they can give one up, while
// ShiftUp and Reset hold one. Reset also has a single button against ShiftUp's two.
InputBindings Table() {
    InputBindings b;
    b.actions = {
        {"Gas", {Key::Up, Key::W}, {}, {}},
        {"Brake", {Key::Down, Key::S}, {}, {}},
        {"ShiftUp", {Key::E}, {GamepadButton::Y, GamepadButton::RightShoulder}, {}},
        {"Reset", {Key::R}, {GamepadButton::B}, {}},
    };
    return b;
}

using Outcome = Rebinding::Outcome;

TEST(InputRebinding, SwapsMovesOrRefusesAndNeverLosesAKey) {
    // The row decides by what the slot can give back. Reset's only key R goes to ShiftUp's slot 0
    // because E is handed over in return, but slot 1 is empty and Reset would be left with
    // nothing, so that is refused. Inside one action the two slots trade places and it counts as
    // Assigned: Gas {Up, W} with W put in slot 0 becomes {W, Up}.
    const struct {
        const char* what;
        const char* action;
        std::size_t slot;
        Key key;
        Outcome outcome;
        const char* other;
        std::vector<Key> mine, theirs;  // the action's keys afterwards, and the other's
    } cases[] = {
        {"a free key", "Gas", 1, Key::K, Outcome::Assigned, "", {Key::Up, Key::K}, {}},
        {"the slot's own key", "Gas", 0, Key::Up, Outcome::Unchanged, "", {Key::Up, Key::W}, {}},
        {"the action's other key", "Gas", 0, Key::W, Outcome::Assigned, "", {Key::W, Key::Up}, {}},
        {"another's key", "Gas", 1, Key::S, Outcome::Swapped, "Brake", {Key::Up, Key::S}, {Key::Down, Key::W}},
        {"another's key into an empty slot", "ShiftUp", 1, Key::W, Outcome::Moved, "Gas", {Key::E, Key::W}, {Key::Up}},
        {"another's only key into an empty slot", "ShiftUp", 1, Key::R, Outcome::Refused, "Reset", {Key::E}, {Key::R}},
        {"another's only key for a key", "ShiftUp", 0, Key::R, Outcome::Swapped, "Reset", {Key::R}, {Key::E}},
        {"a slot past the end appends", "ShiftUp", 7, Key::Q, Outcome::Assigned, "", {Key::E, Key::Q}, {}},
    };
    for (const auto& c : cases) {
        // Rebinding changes the table in place, so a new one per row keeps the cases independent.
        InputBindings b = Table();
        const Rebinding r = AssignKey(b, c.action, c.slot, c.key);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.other, c.other) << c.what;
        EXPECT_EQ(b.FindAction(c.action)->keys, c.mine) << c.what;
        // An empty name means no other action took part, so there is no second key list to
        // compare.
        if (*c.other) {
            EXPECT_EQ(b.FindAction(c.other)->keys, c.theirs) << c.what;
        }
    }
    InputBindings b = Table();
    EXPECT_THROW(AssignKey(b, "Fly", 0, Key::F), std::invalid_argument);
}

TEST(InputRebinding, PadButtonsFollowTheSameRule) {
    InputBindings b = Table();
    // Slot 0 holds Y, which goes to Reset in exchange for B.
    EXPECT_EQ(AssignButton(b, "ShiftUp", 0, GamepadButton::B).outcome, Outcome::Swapped);
    EXPECT_EQ(b.FindAction("ShiftUp")->buttons, (std::vector<GamepadButton>{GamepadButton::B, GamepadButton::RightShoulder}));
    EXPECT_EQ(b.FindAction("Reset")->buttons, std::vector<GamepadButton>{GamepadButton::Y});
    // The swap above still stands, so Y is now Reset's. Gas has no button to offer for it.
    EXPECT_EQ(AssignButton(b, "Gas", 0, GamepadButton::Y).outcome, Outcome::Refused) << "Reset's only button";
    EXPECT_TRUE(b.FindAction("Gas")->buttons.empty());
    EXPECT_EQ(b.FindAction("Gas")->keys, (std::vector<Key>{Key::Up, Key::W})) << "keys are untouched";
}

}  // namespace
}  // namespace Kestrel::Engine
