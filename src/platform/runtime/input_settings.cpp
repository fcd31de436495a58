/*
 * Saves the player's bindings and tuning as a small JSON file and reads them back. Reading is
 * strict: each helper throws through Damaged at the first thing wrong, and ReadInputSettings turns
 * that into a problem text beside complete default settings. The game's own bindings are the base
 * of each load, and the file only replaces the keys, buttons and axes of actions found there. From
 * and ApplyTo carry the settings out of and into a live Input.
 */
#include "platform/runtime/input_settings.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/files/file_system.h"
#include "platform/files/small_file.h"
#include "platform/runtime/input.h"

namespace Kestrel::Engine {

namespace {

using nlohmann::json;

// Far above a real file (a dozen actions of a few names each), far below anything that hurts.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Messages say only what is wrong; ReadInputSettings puts the path in front. Being noreturn, it
// lets callers go on to use a value they have just checked.
[[noreturn]] void Damaged(const std::string& what) { throw std::runtime_error(what); }

// Returns a reference into `object`, so the parsed document must outlive it.
const json& Member(const json& object, const char* key, json::value_t type) {
    auto it = object.find(key);
    if (it == object.end()) Damaged(std::string("\"") + key + "\" is missing");
    // number_float stands for any number here: the parser types a plain 1 as an integer, and an
    // exact comparison would refuse it where 1.0 passes.
    const bool numberWanted = type == json::value_t::number_float;
    if (numberWanted ? !it->is_number() : it->type() != type) Damaged(std::string("\"") + key + "\" has the wrong type");
    return *it;
}

float Finite(const json& v, const char* what) {
    const double d = v.get<double>();
    // The bound also keeps the narrowing to float well within its range.
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Damaged(std::string(what) + " is not a sensible number");
    return static_cast<float>(d);
}

// Reads a list of names in file order, which is the slot order that rebinding counts by. One
// unknown name fails the whole file.
template <class T, class Lookup>
std::vector<T> Names(const json& action, const char* key, Lookup lookup) {
    const json& list = Member(action, key, json::value_t::array);
    if (list.size() > InputSettings::kMaxPerAction) Damaged(std::string("too many ") + key);
    std::vector<T> out;
    for (const json& name : list) {
        if (!name.is_string()) Damaged(std::string(key) + " are not names");
        auto v = lookup(name.get<std::string>());
        if (!v) Damaged("no such " + std::string(key == std::string("keys") ? "key" : "button") + " as \"" +
                        name.get<std::string>() + "\"");
        out.push_back(*v);
    }
    return out;
}

std::vector<AxisBinding> Axes(const json& action) {
    const json& list = Member(action, "axes", json::value_t::array);
    if (list.size() > InputSettings::kMaxPerAction) Damaged("too many axes");
    std::vector<AxisBinding> out;
    for (const json& a : list) {
        if (!a.is_object()) Damaged("an axis is not an object");
        const std::string name = Member(a, "axis", json::value_t::string).get<std::string>();
        auto axis = GamepadAxisFromName(name);
        if (!axis) Damaged("no such axis as \"" + name + "\"");
        AxisBinding b;
        b.axis = *axis;
        // Only the sign is kept: -0.2 becomes -1, and 0 counts as positive.
        b.direction = Finite(Member(a, "direction", json::value_t::number_float), "direction") < 0 ? -1.0f : 1.0f;
        b.pressAt = Finite(Member(a, "pressAt", json::value_t::number_float), "pressAt");
        b.releaseAt = Finite(Member(a, "releaseAt", json::value_t::number_float), "releaseAt");
        // A release point above the press point would let go while still pressed.
        if (b.pressAt < 0 || b.pressAt > 1 || b.releaseAt < 0 || b.releaseAt > b.pressAt)
            Damaged("an axis's press and release points are out of order");
        out.push_back(b);
    }
    return out;
}

}  // namespace

// Only the bindings come from the caller; the tuning keeps the values a fresh InputSettings starts
// with.
InputSettings InputSettings::Defaults(const InputBindings& defaults) {
    InputSettings s;
    s.bindings = defaults;
    return s;
}

InputSettings InputSettings::From(const Input& input) {
    InputSettings s;
    s.bindings = input.bindings();
    s.steeringSensitivity = input.steeringSensitivity();
    s.tiltNeutral = input.tiltNeutral();
    return s;
}

// Goes through the setters, so the sensitivity is clamped and the neutral checked again, the axis
// latches start afresh and the bindings version goes up.
void InputSettings::ApplyTo(Input& input) const {
    input.SetBindings(bindings);
    input.SetSteeringSensitivity(steeringSensitivity);
    input.SetTiltNeutral(tiltNeutral);
}

std::string InputSettings::ToJson() const {
    json actions = json::array();
    for (const ActionBinding& a : bindings.actions) {
        json keys = json::array(), buttons = json::array(), axes = json::array();
        // Keys are stored by name and not by number, so reordering the enumeration does not change
        // what a saved file means.
        for (Key k : a.keys) keys.push_back(std::string(KeyName(k)));
        for (GamepadButton b : a.buttons) buttons.push_back(std::string(GamepadButtonName(b)));
        for (const AxisBinding& x : a.axes)
            axes.push_back({{"axis", std::string(GamepadAxisName(x.axis))},
                            {"direction", x.direction},
                            {"pressAt", x.pressAt},
                            {"releaseAt", x.releaseAt}});
        actions.push_back({{"action", a.action}, {"keys", keys}, {"buttons", buttons}, {"axes", axes}});
    }
    // The named axes and the tilt axis are not written, as FromJson takes them from the defaults.
    // In these braces a list of pairs that begin with a string becomes an object, while the three
    // bare numbers of tiltNeutral become an array.
    json doc = {{"version", kVersion},
                {"steeringSensitivity", steeringSensitivity},
                {"tiltNeutral", {tiltNeutral.x, tiltNeutral.y, tiltNeutral.z}},
                {"actions", actions}};
    return doc.dump();
}

InputSettings InputSettings::FromJson(std::string_view text, const InputBindings& defaults) {
    // With exceptions off, a syntax error comes back as a discarded value, which gets a short
    // message of our own below.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) Damaged("it is not JSON");
    if (!doc.is_object()) Damaged("it is not a JSON object");
    if (Member(doc, "version", json::value_t::number_float).get<double>() != kVersion) Damaged("its version is not 1");

    InputSettings s = Defaults(defaults);
    s.steeringSensitivity = Finite(Member(doc, "steeringSensitivity", json::value_t::number_float), "steeringSensitivity");
    // Refused here and not clamped: a 5 in the file is an error, though SetSteeringSensitivity
    // would make it 3.
    if (s.steeringSensitivity < Input::kMinSteeringSensitivity || s.steeringSensitivity > Input::kMaxSteeringSensitivity)
        Damaged("steeringSensitivity is out of range");
    const json& neutral = Member(doc, "tiltNeutral", json::value_t::array);
    if (neutral.size() != 3 || !neutral[0].is_number() || !neutral[1].is_number() || !neutral[2].is_number())
        Damaged("tiltNeutral is not three numbers");
    // The length is not checked here: 0, 0, 0 loads, and SetTiltNeutral later turns it into flat.
    s.tiltNeutral = {Finite(neutral[0], "tiltNeutral"), Finite(neutral[1], "tiltNeutral"), Finite(neutral[2], "tiltNeutral")};

    for (const json& a : Member(doc, "actions", json::value_t::array)) {
        if (!a.is_object()) Damaged("an action is not an object");
        const std::string name = Member(a, "action", json::value_t::string).get<std::string>();
        auto keys = Names<Key>(a, "keys", [](const std::string& n) { return KeyFromName(n); });
        auto buttons = Names<GamepadButton>(a, "buttons", [](const std::string& n) { return GamepadButtonFromName(n); });
        auto axes = Axes(a);
        // An action the defaults lack is still checked but then dropped, and one the file lacks
        // keeps its default bindings. An empty list in the file is kept as it is, leaving the
        // action without keys. The lists are moved from, which is fine because the loop ends at
        // the first match.
        for (ActionBinding& known : s.bindings.actions) {
            if (known.action != name) continue;
            known.keys = std::move(keys);
            known.buttons = std::move(buttons);
            known.axes = std::move(axes);
            break;
        }
    }
    return s;
}

InputSettingsRead ReadInputSettings(const std::string& directory, const InputBindings& defaults) {
    // Starts from the defaults, so each early return and each caught error hands back usable
    // settings.
    InputSettingsRead r{InputSettings::Defaults(defaults), {}};
    if (directory.empty()) return r;
    // The two strings are joined with no separator added between them.
    const std::string path = directory + std::string(kInputSettingsFile);
    try {
        auto bytes = ReadSmallFileIfPresent(path, kMaxFileBytes);
        // No file yet is the normal first run: defaults, and no problem reported.
        if (!bytes) return r;
        // FromJson builds a value of its own and is assigned only if it returns, so a damaged file
        // never leaves settings half read.
        r.settings = InputSettings::FromJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), defaults);
    } catch (const FileError& e) {
        r.problem = e.what();
    } catch (const std::exception& e) {
        r.problem = path + ": " + e.what();
    }
    return r;
}

void WriteInputSettings(const std::string& directory, const InputSettings& settings) {
    // An empty directory means nothing is kept, matching the read, which then gives the defaults.
    if (directory.empty()) return;
    CreateDirectories(directory);
    // The text is built before the file is touched, so a failure in ToJson leaves the old one
    // alone. It must also outlive the span made from it below. Unlike the read, errors here go on
    // to the caller.
    const std::string text = settings.ToJson();
    ReplaceSmallFile(directory + std::string(kInputSettingsFile),
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Kestrel::Engine
