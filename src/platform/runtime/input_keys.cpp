/*
 * Keeps one table per enumeration pairing each value with its name, and answers every lookup from
 * them. Going from value to name is a plain index, which works because a compile-time check holds
 * each table to its enumeration's order. Going from name to value is a scan that ignores letter
 * case. The value lists behind AllKeys and its siblings are built from the same tables at compile
 * time, so a row added to a table shows up in all three places.
 */
#include "platform/runtime/input_keys.h"

#include <array>
#include <cstddef>

namespace Kestrel::Engine {

namespace {

// One table row. The name is a view of a string literal, so it stays valid for the whole run and
// the names handed out need no copying.
template <class T>
struct Named {
    T value;
    std::string_view name;
};

// In the order of the enumerations, so that a value's name is found by its index.
constexpr Named<Key> kKeys[] = {
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"},
    {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"},
    {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"},
    {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"}, {Key::Digit1, "1"},
    {Key::Digit2, "2"}, {Key::Digit3, "3"}, {Key::Digit4, "4"}, {Key::Digit5, "5"}, {Key::Digit6, "6"},
    {Key::Digit7, "7"}, {Key::Digit8, "8"}, {Key::Digit9, "9"}, {Key::Digit0, "0"}, {Key::Return, "Return"},
    {Key::Escape, "Escape"}, {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"}, {Key::Space, "Space"},
    {Key::Minus, "-"}, {Key::Equals, "="}, {Key::LeftBracket, "["}, {Key::RightBracket, "]"},
    {Key::Backslash, "\\"}, {Key::NonUsHash, "#"}, {Key::Semicolon, ";"}, {Key::Apostrophe, "'"},
    {Key::Grave, "`"}, {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"}, {Key::CapsLock, "CapsLock"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
    {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::PrintScreen, "PrintScreen"}, {Key::ScrollLock, "ScrollLock"}, {Key::Pause, "Pause"},
    {Key::Insert, "Insert"}, {Key::Home, "Home"}, {Key::PageUp, "PageUp"}, {Key::Delete, "Delete"},
    {Key::End, "End"}, {Key::PageDown, "PageDown"}, {Key::Right, "Right"}, {Key::Left, "Left"},
    {Key::Down, "Down"}, {Key::Up, "Up"}, {Key::NumLock, "Numlock"}, {Key::KeypadDivide, "Keypad /"},
    {Key::KeypadMultiply, "Keypad *"}, {Key::KeypadMinus, "Keypad -"}, {Key::KeypadPlus, "Keypad +"},
    {Key::KeypadEnter, "Keypad Enter"}, {Key::Keypad1, "Keypad 1"}, {Key::Keypad2, "Keypad 2"},
    {Key::Keypad3, "Keypad 3"}, {Key::Keypad4, "Keypad 4"}, {Key::Keypad5, "Keypad 5"},
    {Key::Keypad6, "Keypad 6"}, {Key::Keypad7, "Keypad 7"}, {Key::Keypad8, "Keypad 8"},
    {Key::Keypad9, "Keypad 9"}, {Key::Keypad0, "Keypad 0"}, {Key::KeypadPeriod, "Keypad ."},
    {Key::Application, "Application"}, {Key::LeftControl, "Left Ctrl"}, {Key::LeftShift, "Left Shift"},
    {Key::LeftAlt, "Left Alt"}, {Key::LeftGui, "Left GUI"}, {Key::RightControl, "Right Ctrl"},
    {Key::RightShift, "Right Shift"}, {Key::RightAlt, "Right Alt"}, {Key::RightGui, "Right GUI"},
};
// Buttons have a table of their own, so a word may stand in both: "a" is a key to KeyFromName and
// a button to GamepadButtonFromName.
constexpr Named<GamepadButton> kButtons[] = {
    {GamepadButton::A, "a"}, {GamepadButton::B, "b"}, {GamepadButton::X, "x"}, {GamepadButton::Y, "y"},
    {GamepadButton::Back, "back"}, {GamepadButton::Guide, "guide"}, {GamepadButton::Start, "start"},
    {GamepadButton::LeftStick, "leftstick"}, {GamepadButton::RightStick, "rightstick"},
    {GamepadButton::LeftShoulder, "leftshoulder"}, {GamepadButton::RightShoulder, "rightshoulder"},
    {GamepadButton::DPadUp, "dpup"}, {GamepadButton::DPadDown, "dpdown"}, {GamepadButton::DPadLeft, "dpleft"},
    {GamepadButton::DPadRight, "dpright"}, {GamepadButton::Misc1, "misc1"}, {GamepadButton::Paddle1, "paddle1"},
    {GamepadButton::Paddle2, "paddle2"}, {GamepadButton::Paddle3, "paddle3"},
    {GamepadButton::Paddle4, "paddle4"}, {GamepadButton::Touchpad, "touchpad"},
};
constexpr Named<GamepadAxis> kAxes[] = {
    {GamepadAxis::LeftX, "leftx"}, {GamepadAxis::LeftY, "lefty"}, {GamepadAxis::RightX, "rightx"},
    {GamepadAxis::RightY, "righty"}, {GamepadAxis::LeftTrigger, "lefttrigger"},
    {GamepadAxis::RightTrigger, "righttrigger"},
};

// Takes the array by reference so that its length N is deduced. True when row i holds the
// enumerator numbered i, for each row.
template <class T, std::size_t N>
constexpr bool InOrder(const Named<T> (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].value) != i) return false;
    return true;
}
// Swapping two rows, or adding an enumerator in the middle without its row, stops the build here.
// Only the rows present are checked, so an enumerator appended at the end needs its row added by
// hand; until then NameIn gives it an empty name.
static_assert(InOrder(kKeys) && InOrder(kButtons) && InOrder(kAxes), "name tables must follow their enumerations");

// Copies the value column into an array of its own, since a span of keys needs the keys side by
// side without the names between them.
template <class T, std::size_t N>
constexpr std::array<T, N> Values(const Named<T> (&table)[N]) {
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = table[i].value;
    return values;
}
// These arrays have static storage, which is what lets the All... functions return spans that
// never dangle.
constexpr auto kKeyValues = Values(kKeys);
constexpr auto kButtonValues = Values(kButtons);
constexpr auto kAxisValues = Values(kAxes);

// Plain ASCII and free of the locale: 'Q' becomes 'q', while digits, punctuation and bytes outside
// A to Z come back unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test comes first, so the loop can index both views by the same i.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

template <class T, std::size_t N>
std::string_view NameIn(const Named<T> (&table)[N], T value) {
    // A negative value turns into a huge unsigned one, so the single comparison with N catches
    // values off either end; these get an empty name.
    const auto i = static_cast<std::size_t>(value);
    return i < N ? table[i].name : std::string_view();
}

// Apart from letter case the match is exact, spaces included: "left shift" finds Key::LeftShift,
// "LeftShift" finds nothing. An empty name finds nothing either, as no row has one.
template <class T, std::size_t N>
std::optional<T> FindIn(const Named<T> (&table)[N], std::string_view name) {
    for (const Named<T>& entry : table)
        if (SameIgnoringCase(entry.name, name)) return entry.value;
    return std::nullopt;
}

}  // namespace

// The values come in the order of the enumeration, the same order as the name table's rows.
std::span<const Key> AllKeys() { return kKeyValues; }
std::span<const GamepadButton> AllGamepadButtons() { return kButtonValues; }
std::span<const GamepadAxis> AllGamepadAxes() { return kAxisValues; }

std::string_view KeyName(Key key) { return NameIn(kKeys, key); }
// Undoes KeyName for every key in the table, since no two of its names differ by case alone.
std::optional<Key> KeyFromName(std::string_view name) { return FindIn(kKeys, name); }
std::string_view GamepadButtonName(GamepadButton button) { return NameIn(kButtons, button); }
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) { return FindIn(kButtons, name); }
std::string_view GamepadAxisName(GamepadAxis axis) { return NameIn(kAxes, axis); }
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) { return FindIn(kAxes, name); }

}  // namespace Kestrel::Engine
