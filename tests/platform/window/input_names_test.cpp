// The input layer's names are SDL's, key by key and button by button, so that a bindings file or
// an input script written with SDL's names reads the same here.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/input_keys.h"
#include "platform/window/device_input.h"

namespace Kestrel::Engine {
namespace {

// Compares the engine's key, button and axis names with the strings SDL returns, and checks that
// lookups by name or SDL code lead back to the same value. The first two tests walk the engine's
// own lists, so a new entry is covered as soon as it is listed. The last one tries spellings by
// hand, including ones that must be refused.
TEST(InputNames, EveryKeyHasSdlsNameAndComesBackFromIt) {
    EXPECT_GT(AllKeys().size(), 100u) << "the whole keyboard, not only the game's keys";
    for (Key key : AllKeys()) {
        const int scancode = DeviceInput::ScancodeOf(key);
        // A key without a scancode ends the test here, because the comparisons below would mean
        // nothing for it.
        ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << KeyName(key);
        EXPECT_EQ(std::string(KeyName(key)), SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)));
        // As each key must come back from its own scancode and name, no two keys can share either
        // one.
        EXPECT_EQ(DeviceInput::KeyFromScancode(scancode), key) << KeyName(key);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

TEST(InputNames, EveryControllerButtonAndAxisHasSdlsName) {
    // SDL's MAX value is one past its last button, so this count catches a button missing from the
    // list. The cast below also requires the engine's enumerators to carry SDL's numbers.
    ASSERT_EQ(AllGamepadButtons().size(), static_cast<std::size_t>(SDL_CONTROLLER_BUTTON_MAX));
    for (GamepadButton b : AllGamepadButtons()) {
        const auto sdl = static_cast<SDL_GameControllerButton>(b);
        EXPECT_EQ(std::string(GamepadButtonName(b)), SDL_GameControllerGetStringForButton(sdl));
        EXPECT_EQ(DeviceInput::ButtonFromController(sdl), b);
        EXPECT_EQ(GamepadButtonFromName(GamepadButtonName(b)), b);
    }
    ASSERT_EQ(AllGamepadAxes().size(), static_cast<std::size_t>(SDL_CONTROLLER_AXIS_MAX));
    for (GamepadAxis a : AllGamepadAxes()) {
        EXPECT_EQ(std::string(GamepadAxisName(a)),
                  SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)));
        EXPECT_EQ(GamepadAxisFromName(GamepadAxisName(a)), a);
    }
}

TEST(InputNames, LookupsIgnoreCaseAndRefuseUnknownNames) {
    // Letter case is ignored, but nothing else is forgiven: "Shift" fails because SDL names the
    // left and right keys separately, and "Up " fails because trailing spaces are not trimmed.
    const struct {
        const char* name;
        std::optional<Key> key;
    } cases[] = {
        {"left shift", Key::LeftShift}, {"RETURN", Key::Return}, {"a", Key::A}, {"Keypad Enter", Key::KeypadEnter},
        {"0", Key::Digit0}, {"Shift", std::nullopt}, {"", std::nullopt}, {"Up ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << "'" << c.name << "'";
    EXPECT_EQ(GamepadButtonFromName("START"), GamepadButton::Start);
    // SDL calls this button "back", and other common names are not accepted as aliases. The same
    // goes for the reordered axis name below.
    EXPECT_EQ(GamepadButtonFromName("select"), std::nullopt);
    EXPECT_EQ(GamepadAxisFromName("RightTrigger"), GamepadAxis::RightTrigger);
    EXPECT_EQ(GamepadAxisFromName("triggerright"), std::nullopt);
    EXPECT_EQ(DeviceInput::KeyFromScancode(SDL_SCANCODE_NONUSBACKSLASH), std::nullopt) << "SDL gives it no name";
}

}  // namespace
}  // namespace Kestrel::Engine
