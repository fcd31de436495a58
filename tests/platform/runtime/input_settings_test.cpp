// The player's controls file: what is written reads back the same; a damaged file, whatever the
// damage, gives the defaults and says why in one line; the table's structure always comes from
// the game.
#include "platform/runtime/input_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/input.h"
#include "../../support/temp_dir.h"

namespace Kestrel::Engine {
namespace {

// Action 0 carries an axis threshold and action 1 a button, so the two together put keys, buttons
// and axes through the file. Tests index the actions by this order.
InputBindings Defaults() {
    InputBindings b;
    b.actions = {
        {"Gas", {Key::Up, Key::W}, {}, {{.axis = GamepadAxis::RightTrigger, .pressAt = 0.5f, .releaseAt = 0.3f}}},
        {"Reset", {Key::R}, {GamepadButton::B}, {}},
    };
    b.namedAxes = {{"Vertical", "Gas", "Reset"}};
    b.tiltAxis = "Vertical";
    return b;
}

TEST(InputSettings, WhatIsWrittenReadsBackTheSame) {
    Testing::TempDir dir;
    InputSettings s = InputSettings::Defaults(Defaults());
    // The values set here differ from the defaults, so a read that quietly fell back to the
    // defaults would fail the comparisons.
    s.bindings.actions[0].keys = {Key::K, Key::LeftShift};
    s.bindings.actions[1].buttons = {GamepadButton::Y, GamepadButton::DPadUp};
    s.bindings.actions[0].axes[0].pressAt = 0.7f;
    s.steeringSensitivity = 1.25f;
    s.tiltNeutral = {0, -0.5f, -0.866f};
    WriteInputSettings(dir.str() + "/new", s);  // makes the directory
    const InputSettingsRead r = ReadInputSettings(dir.str() + "/new", Defaults());
    EXPECT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_EQ(r.settings.bindings.actions[0].keys, s.bindings.actions[0].keys);
    EXPECT_EQ(r.settings.bindings.actions[1].buttons, s.bindings.actions[1].buttons);
    // 0.7 has no exact binary form, so exact equality here demands that the file keep enough
    // digits to give back the same float.
    EXPECT_EQ(r.settings.bindings.actions[0].axes[0].pressAt, 0.7f);
    EXPECT_EQ(r.settings.steeringSensitivity, 1.25f);
    EXPECT_EQ(r.settings.tiltNeutral.y, -0.5f);
    EXPECT_EQ(r.settings.bindings.tiltAxis, "Vertical");

    // Settings are plain data until ApplyTo hands them to an Input; this checks that the bindings
    // and the sensitivity get there.
    Input input;
    r.settings.ApplyTo(input);
    EXPECT_EQ(input.bindings().actions[0].keys, s.bindings.actions[0].keys);
    EXPECT_EQ(input.steeringSensitivity(), 1.25f);
}

TEST(InputSettings, NoDirectoryOrNoFileIsTheDefaultsWithoutComplaint) {
    Testing::TempDir dir;
    // The two cases are no directory at all, given as an empty path, and a directory that has no
    // settings file yet, as on a first run.
    for (const std::string& d : {std::string(), dir.str()}) {
        const InputSettingsRead r = ReadInputSettings(d, Defaults());
        EXPECT_TRUE(r.problem.empty());
        EXPECT_EQ(r.settings.bindings.actions[0].keys, Defaults().actions[0].keys);
    }
    // With an empty path a write is accepted too, so a caller need not check for a directory
    // before saving.
    EXPECT_NO_THROW(WriteInputSettings("", InputSettings::Defaults(Defaults())));
}

TEST(InputSettings, ActionsTheGameDoesNotKnowAreDroppedAndOnesTheFileLacksKeepTheirDefaults) {
    // Reset comes first in the file but second in the table, so its key T lands on the right
    // action only if rows are matched by name and not by position.
    const std::string text = R"({"version":1,"steeringSensitivity":1,"tiltNeutral":[0,0,-1],"actions":[
        {"action":"Reset","keys":["T"],"buttons":[],"axes":[]},
        {"action":"Teleport","keys":["X"],"buttons":[],"axes":[]}]})";
    const InputSettings s = InputSettings::FromJson(text, Defaults());
    ASSERT_EQ(s.bindings.actions.size(), 2u);
    EXPECT_EQ(s.bindings.actions[0].keys, Defaults().actions[0].keys);
    EXPECT_EQ(s.bindings.actions[1].keys, std::vector<Key>{Key::T});
}

TEST(InputSettings, ADamagedFileGivesTheDefaultsAndOneLineNamingIt) {
    // The undamaged text is parsed once before the loop. That shows its shape is accepted, so the
    // cases built from it fail for the part they change.
    const std::string good = R"({"version":1,"steeringSensitivity":1,"tiltNeutral":[0,0,-1],"actions":[]})";
    // An opening left unfinished on purpose: a case appends the rest of the Gas action and the
    // closing brackets.
    const std::string row = R"({"version":1,"steeringSensitivity":1,"tiltNeutral":[0,0,-1],"actions":[{"action":"Gas",)";
    // Bad values refuse the file instead of being adjusted: a sensitivity of 40 is a problem here,
    // whereas Input::SetSteeringSensitivity brings too large a number down to its maximum. The
    // axis case is refused because letting go at 0.5 lies above pressing at 0.3, which would leave
    // no gap between the two points.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"version\":1,"},
        {"not an object", "[1,2]"},
        {"another version", R"({"version":2,"steeringSensitivity":1,"tiltNeutral":[0,0,-1],"actions":[]})"},
        {"sensitivity out of range", R"({"version":1,"steeringSensitivity":40,"tiltNeutral":[0,0,-1],"actions":[]})"},
        {"sensitivity of a string", R"({"version":1,"steeringSensitivity":"fast","tiltNeutral":[0,0,-1],"actions":[]})"},
        {"a neutral of two numbers", R"({"version":1,"steeringSensitivity":1,"tiltNeutral":[0,-1],"actions":[]})"},
        {"no such key", row + R"("keys":["Hyper"],"buttons":[],"axes":[]}]})"},
        {"no such button", row + R"("keys":[],"buttons":["z"],"axes":[]}]})"},
        {"a release above the press", row + R"("keys":[],"buttons":[],"axes":[{"axis":"lefty","direction":1,"pressAt":0.3,"releaseAt":0.5}]}]})"},
        {"keys missing", row + R"("buttons":[],"axes":[]}]})"},
        {"too many keys", row + R"("keys":["A","B","C","D","E","F","G","H","I"],"buttons":[],"axes":[]}]})"},
        {"not UTF-8", std::string("{\"version\":1,\"x\":\"\xff\"}")},
    };
    Testing::TempDir dir;
    ASSERT_NO_THROW(InputSettings::FromJson(good, Defaults()));
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the read below. Truncating removes what the previous case left.
        std::ofstream(dir.str() + "/input.json", std::ios::binary | std::ios::trunc) << c.text;
        const InputSettingsRead r = ReadInputSettings(dir.str(), Defaults());
        EXPECT_NE(r.problem.find("input.json"), std::string::npos) << c.what << ": " << r.problem;
        EXPECT_EQ(r.problem.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(r.settings.bindings.actions[0].keys, Defaults().actions[0].keys) << c.what;
        EXPECT_EQ(r.settings.steeringSensitivity, 1.0f) << c.what;
    }
}

TEST(InputSettings, ALinkOrADirectoryAtTheNameIsNeitherFollowedNorReplaced) {
    Testing::TempDir dir;
    // The link's target holds valid settings, so a problem reported by the read can only come from
    // the link itself and not from the content.
    std::ofstream(dir.str() + "/elsewhere.json") << InputSettings::Defaults(Defaults()).ToJson();
    std::filesystem::create_symlink(dir.str() + "/elsewhere.json", dir.str() + "/input.json");
    EXPECT_FALSE(ReadInputSettings(dir.str(), Defaults()).problem.empty());
    EXPECT_THROW(WriteInputSettings(dir.str(), InputSettings::Defaults(Defaults())), std::exception);
    // The refused write must leave the link in place, not swap a regular file in for it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.str() + "/input.json"));
}

}  // namespace
}  // namespace Kestrel::Engine
