// The HUD through the executable, as a tester scripts it: `--input-script` with dumps of what is
// shown, headless, for a drive started with --mode and for the built-in driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/scripted_run.h"

namespace Kestrel::App {
namespace {

using nlohmann::json;
using Testing::ProcessResult;
using Testing::Scripted;
using Testing::TextOf;
using Testing::Widget;

// Script times run on while the game is paused, so the game clock falls behind them by the length
// of each pause. The schedule is count-down dumps from 0 to 5.75, a pause from 6.0 to 8.0, then a
// second pause at 10.0 that is left by the retry button instead of Escape. That second way out has
// to put the time scale back to 1 as well.
TEST(HudScript, CountDownPauseResumeAndARetryFromThePauseMenuThatLeavesTimeRunning) {
    Scripted s;
    // A step of 0.25 gives about four dumps for each second of the count. The last of them,
    // count23, falls at 5.75, when the label has to be gone.
    for (int i = 0; i < 24; ++i) s.Dump(i * 0.25, "count" + std::to_string(i));
    s.Line(6.0, "key Escape");
    s.Dump(6.5, "paused1");
    s.Dump(7.5, "paused2");
    s.Line(8.0, "key Escape");  // closes the menu as resume does
    s.Dump(8.5, "resumed1");
    s.Dump(9.5, "resumed2");
    s.Line(10.0, "key Escape");
    s.Line(10.5, "click-widget pausedUI/card/retryButton");
    s.Dump(12.0, "retried1");
    s.Dump(13.0, "retried2");
    const ProcessResult r = s.Run("--mode Run5km");
    ASSERT_EQ(r.code, 0) << r.err;

    // "3", "2", "1" and "GO!" in that order, each for its time (dumps a quarter second apart).
    std::vector<std::pair<std::string, int>> shown;
    for (int i = 0; i < 24; ++i) {
        const std::string text = TextOf(s.Read("count" + std::to_string(i)), "whileGame/count");
        if (text == "(not shown)") continue;
        // Equal neighbouring texts fold into one entry with a tally, so dumps reading 3, 3, 3, 3,
        // 2 become {"3", 4}, {"2", 1}. A number that came back after a later one would add a fifth
        // entry and fail the size check.
        if (shown.empty() || shown.back().first != text) shown.push_back({text, 0});
        ++shown.back().second;
    }
    ASSERT_EQ(shown.size(), 4u);
    const char* order[] = {"3", "2", "1", "GO!"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].first, order[i]);
        // A label up for one second covers four dumps, or three if its edge falls beside a dump,
        // hence the lower bound of 3. "GO!" only has to be caught once.
        EXPECT_GE(shown[i].second, i < 3 ? 3 : 1) << order[i] << " shows for its whole second";
    }
    EXPECT_EQ(TextOf(s.Read("count23"), "whileGame/count"), "(not shown)");

    const json p1 = s.Read("paused1"), p2 = s.Read("paused2");
    EXPECT_EQ(p1["scene"], "Game");
    EXPECT_EQ(p1["timeScale"], 0.0);
    EXPECT_EQ(p1["focus"], "pausedUI/card/resumeButton");
    EXPECT_TRUE(Widget(p1, "pausedUI/card/retryButton"));
    EXPECT_FALSE(Widget(p1, "whileGame"));
    const json r1 = s.Read("resumed1"), r2 = s.Read("resumed2");
    EXPECT_EQ(r1["timeScale"], 1.0);
    EXPECT_FALSE(Widget(r1, "pausedUI"));
    const std::string time = "whileGame/runDistanceUI/runDistanceTime";
    // The first six characters are minutes and seconds, without the thousandths. The dump at 8.5
    // comes after 6.5 seconds of unpaused time, and about 4 of those go to the count-down, which
    // leaves 2. Had the pause counted, the clock would read 4.
    EXPECT_EQ(TextOf(r1, time).substr(0, 6), "0' 02\"") << "game time stood still for the two seconds paused";
    EXPECT_NE(TextOf(r1, time), TextOf(r2, time)) << "and runs again";

    const json t1 = s.Read("retried1"), t2 = s.Read("retried2");
    EXPECT_EQ(t1["scene"], "Game");
    EXPECT_EQ(t1["timeScale"], 1.0) << "the new drive is not frozen";
    // The dumps are a second apart, 1.5 and 2.5 seconds after the click, so a running count has to
    // show different labels. Equal labels would mean a frozen scene even if the time scale claimed
    // otherwise.
    EXPECT_NE(TextOf(t1, "whileGame/count"), TextOf(t2, "whileGame/count")) << "its count-down runs";
    EXPECT_EQ(TextOf(t2, time), "0' 00\" 000");
}

// The dumps start at 62.0 and end at 73.5, half a second apart, a window wide enough to hold the
// whole sequence. Dumps taken before the banner count as stage 0, which is allowed but not
// recorded.
TEST(HudScript, TheBuiltInDriversDriveEndsWithTheResultSequence) {
    Scripted s;
    for (int i = 0; i < 24; ++i) s.Dump(62.0 + i * 0.5, "r" + std::to_string(i));
    const ProcessResult r = s.Run("--autopilot RunFor1Minutes");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_NE(r.out.find("\"finished\":true"), std::string::npos) << r.out;
    // The stages in order: the banner alone, the mode's name, the result, the ways out.
    int stage = 0;
    std::vector<int> stages;
    for (int i = 0; i < 24; ++i) {
        const json d = s.Read("r" + std::to_string(i));
        // The tests below run from the earliest stage to the latest and each overwrites the one
        // before, so `now` ends as the furthest stage on show. Earlier widgets may stay up beside
        // later ones.
        int now = 0;
        if (Widget(d, "finish/card/finishText")) now = 1;
        if (Widget(d, "finish/card/resultLabel")) now = 2;
        if (Widget(d, "finish/card/result")) now = 3;
        if (Widget(d, "exitDialog/retryButton")) now = 4;
        EXPECT_GE(now, stage) << "dump " << i;
        // Only changes are recorded. A stage too short to be seen in a half-second step would be
        // missing from the list, for instance {1, 3, 4}, and fail the comparison at the end.
        if (now != stage) stages.push_back(now);
        stage = now;
        if (now >= 2) {
            EXPECT_EQ(TextOf(d, "finish/card/resultLabel"), "RunFor1Minutes");
        }
        if (now >= 3) {
            const std::string result = TextOf(d, "finish/card/result");
            EXPECT_EQ(result.substr(result.size() - 2), " m") << result;
        }
        if (now == 4) {
            EXPECT_EQ(d["focus"], "exitDialog/retryButton");
            EXPECT_FALSE(Widget(d, "whileGame"));
        }
    }
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4}));
}

// Each mode gets its own Scripted, and with it a fresh data directory. The forms are matched
// against the whole text, so a stray unit or an extra digit fails.
TEST(HudScript, EveryModeShowsItsReadoutsWithTheSpeedInMph) {
    const std::string km = R"(-?\d+\.\d km|-?\d+ m)";  // R(d): tenths of a kilometre from 1000 m, else metres
    const std::string tenths = R"(-?\d+\.\d)";
    const std::string trip = R"(\d+\.\d km)";
    const std::string clock = R"(\d+' \d\d" \d\d\d)";
    const struct {
        const char* mode;
        std::vector<std::pair<std::string, std::string>> readouts;  // widget under whileGame, its form
    } cases[] = {
        {"Arcade", {{"arcadeUI/arcadeRemain", km}, {"arcadeUI/arcadeTime", tenths}, {"arcadeUI/arcadeTotal", trip}}},
        {"RunFor1Minutes", {{"runForUI/runForTime", tenths}, {"runForUI/runForTotal", trip}}},
        {"RunFor3Minutes", {{"runForUI/runForTime", tenths}, {"runForUI/runForTotal", trip}}},
        {"RunFor5Minutes", {{"runForUI/runForTime", tenths}, {"runForUI/runForTotal", trip}}},
        {"Run5km", {{"runDistanceUI/runDistanceRemain", km}, {"runDistanceUI/runDistanceTime", clock}}},
        {"Run10km", {{"runDistanceUI/runDistanceRemain", km}, {"runDistanceUI/runDistanceTime", clock}}},
        {"Run30km", {{"runDistanceUI/runDistanceRemain", km}, {"runDistanceUI/runDistanceTime", clock}}},
        {"FreeRoam", {{"freeRoamUI/freeTotal", trip}}},
    };
    const char* panels[] = {"arcadeUI", "runForUI", "runDistanceUI", "freeRoamUI"};
    for (const auto& c : cases) {
        Scripted s;
        // The setting is written to the profile in the same data directory the run will use, so
        // this has to come before Run.
        ASSERT_EQ(Testing::RunKestrel("profile set useMph true --data-dir " + s.dataDir()).code, 0);
        // The key goes down just after the count-down and is still held at the dump, so the car is
        // moving by then. The speed form relies on that: it starts with 1 to 9 and so refuses "0
        // mph".
        s.Line(4.6, "keydown Up");
        s.Dump(7.0, "drive");
        s.Line(7.1, "quit");
        const ProcessResult r = s.Run(std::string("--mode ") + c.mode);
        ASSERT_EQ(r.code, 0) << c.mode << ": " << r.err;
        const json d = s.Read("drive");
        const std::string speed = TextOf(d, "whileGame/speedometer/speed");
        EXPECT_TRUE(std::regex_match(speed, std::regex(R"([1-9]\d* mph)"))) << c.mode << ": " << speed;
        EXPECT_TRUE(std::regex_match(TextOf(d, "whileGame/speedometer/gear"), std::regex("[1-6]"))) << c.mode;
        for (const auto& [widget, form] : c.readouts) {
            const std::string text = TextOf(d, "whileGame/" + widget);
            EXPECT_TRUE(std::regex_match(text, std::regex(form))) << c.mode << " " << widget << ": " << text;
        }
        // The part before the slash names the mode's panel, so "runForUI/runForTime" gives
        // "runForUI". The readouts of one row have to share a panel, since only the first is
        // looked at.
        const std::string own = c.readouts.front().first.substr(0, c.readouts.front().first.find('/'));
        // Checks both ways: the mode's own panel is shown and the other three are not.
        for (const char* panel : panels)
            EXPECT_EQ(Widget(d, std::string("whileGame/") + panel) != nullptr, own == panel) << c.mode << " shows " << panel;
    }
}

// Focus starts on the resume button, and two steps down, one by stick and one by d-pad, have to
// end on the way back to the title. If either input were ignored, or counted twice, the focus at
// 7.4 would be elsewhere.
TEST(HudScript, APadAloneLeavesThePauseMenuForTheTitleAndTheNextDriveRuns) {
    Scripted s;
    s.Line(6.0, "pad start");
    s.Dump(6.5, "paused");
    s.Line(7.0, "padaxis lefty -1");  // the stick steps down the menu as the d-pad does
    s.Line(7.1, "padaxis lefty 0");
    s.Line(7.2, "pad dpdown");
    s.Dump(7.4, "onBack");
    s.Line(7.5, "pad a");
    s.Dump(8.5, "title");
    s.Line(9.0, "pad a");  // the focus waits on the first mode for a pad player
    s.Dump(11.0, "count1");
    s.Dump(12.0, "count2");
    const ProcessResult r = s.Run("--mode Run5km");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(s.Read("paused")["timeScale"], 0.0);
    EXPECT_EQ(s.Read("onBack")["focus"], "pausedUI/card/backToTitleButton");
    const json title = s.Read("title");
    EXPECT_EQ(title["scene"], "Title");
    // The title is reached from a paused drive whose time scale was 0, so leaving has to restore
    // it.
    EXPECT_EQ(title["timeScale"], 1.0) << "the title is not left frozen";
    EXPECT_EQ(title["focus"], "mainMenuUI/mode.Arcade");
    const json c1 = s.Read("count1"), c2 = s.Read("count2");
    EXPECT_EQ(c1["scene"], "Game");
    // The run was started with --mode Run5km, so an arcade panel can only come from the button
    // pressed on the title.
    EXPECT_TRUE(Widget(c1, "whileGame/arcadeUI")) << "the mode of the button";
    EXPECT_NE(TextOf(c1, "whileGame/count"), TextOf(c2, "whileGame/count")) << "its count-down runs";
}

// Looks at the failure from both sides: the notice in the new drive half a second after the retry,
// and the exit code and stderr once the game has quit.
TEST(HudScript, ASaveThatFailsShowsANoticeOnTheHud) {
    Scripted s;
    // A directory where the profile goes: every save fails, and says why.
    std::filesystem::create_directories(s.dataDir() + "/profile.kestrelsav");
    s.Line(6.0, "key Escape");
    s.Line(6.5, "click-widget pausedUI/card/retryButton");  // saves, then starts the drive again
    s.Dump(7.0, "retried");
    s.Line(7.1, "quit");
    const ProcessResult r = s.Run("--mode Run5km");
    EXPECT_EQ(r.code, 1) << "a save that failed is no success";
    EXPECT_NE(r.err.find("profile not saved"), std::string::npos) << r.err;
    const json d = s.Read("retried");
    const std::string notice = TextOf(d, "whileGame/noticePanel/noticeText");
    // The notice has to carry the reason after its prefix and name the file, not merely say that
    // something failed.
    EXPECT_TRUE(notice.starts_with("Not saved: ") && notice.find("profile.kestrelsav") != std::string::npos) << notice;
}

// Every phase of a drive at the sizes the game runs at, with a notice showing: nothing shown leaves
// the screen and no two widgets overlap (panels are the backgrounds things sit on; a label in its
// button is fine). Checked on the dump's rectangles, as a tester's script sees them.
TEST(HudScript, EveryPhaseOfADriveFitsTheScreenWithoutOverlapsAtEverySize) {
    using Rect = std::array<float, 4>;
    // True when `path` lies inside `outer`. The slash test keeps siblings with a common prefix
    // apart: "card/result" holds "card/result/x" but not "card/resultLabel".
    auto under = [](const std::string& path, const std::string& outer) {
        return path.size() > outer.size() && path.compare(0, outer.size(), outer) == 0 && path[outer.size()] == '/';
    };
    const struct {
        int w, h;
    } sizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}};
    // Dump times paired with names. The names "paused", "finish" and "result" are compared again
    // below to choose where the notice is expected, so renaming one means changing it there too.
    const std::vector<std::pair<double, std::string>> phases = {
        {4.0, "count-down"}, {7.5, "keys"}, {9.5, "touch"}, {10.5, "paused"}, {58.0, "finish"}, {62.0, "result"}};
    for (const auto& size : sizes) {
        Scripted s;
        std::filesystem::create_directories(s.dataDir() + "/profile.kestrelsav");  // every save fails, and shows
        // The run starts on the title, as no --mode is given, so the script sets the size, turns
        // the mph option over and picks Arcade itself. The calls below are not in time order: the
        // touch at 8.5 is added after the key at 12.0, so follow the schedule by its times.
        s.Line(0.2, "resize " + std::to_string(size.w) + " " + std::to_string(size.h));
        s.Line(0.5, "click-widget mainMenuUI/optionsButton");
        s.Line(0.7, "click-widget optionsUI/MphToggle");
        s.Line(0.9, "click-widget optionsUI/backButton");
        s.Line(1.1, "click-widget mainMenuUI/mode.Arcade");  // three rows: the tallest mode panel
        s.Line(6.0, "keydown Up");
        s.Line(7.6, "keyup Up");
        s.Line(12.0, "keydown Down");  // stopped short of the first checkpoint: the time runs out
        s.Line(8.5, "touchdown 1 " + std::to_string(size.w / 2) + " " + std::to_string(size.h / 3));
        s.Line(8.55, "touchup 1 " + std::to_string(size.w / 2) + " " + std::to_string(size.h / 3));
        s.Line(10.0, "key Escape");
        s.Line(11.0, "key Escape");
        for (const auto& [at, name] : phases) s.Dump(at, name);
        const ProcessResult run = s.Run("--seed 12");
        ASSERT_EQ(run.code, 1) << run.err;  // the saves failed, as asked
        for (const auto& [at, name] : phases) {
            SCOPED_TRACE(name + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            const json d = s.Read(name);
            std::vector<std::pair<std::string, Rect>> items;
            for (const json& w : d["widgets"]) {
                const Rect r{w["rect"][0], w["rect"][1], w["rect"][2], w["rect"][3]};
                if (r[2] <= 0 || r[3] <= 0) continue;
                // A rectangle is x, y, width, height. Half a pixel of slack on each side absorbs
                // rounding in the layout.
                EXPECT_TRUE(r[0] >= -0.5f && r[1] >= -0.5f && r[0] + r[2] <= size.w + 0.5f && r[1] + r[3] <= size.h + 0.5f)
                    << w["path"] << " leaves the screen: " << w["rect"].dump();
                // Panels and empty texts are left out of the overlap check only; they have already
                // passed the screen check above.
                if (w["kind"] != "panel" && !(w["kind"] == "text" && w["text"] == "")) items.push_back({w["path"], r});
            }
            // The notice moves with the phase: under `finish` once the drive has ended, under
            // `whileGame` before. The paused phase is exempt, as the pause menu hides `whileGame`.
            EXPECT_TRUE(Widget(d, name == "finish" || name == "result" ? "finish/noticePanel" : "whileGame/noticePanel") ||
                        name == "paused")
                << "the notice is part of the layout checked";
            for (std::size_t i = 0; i < items.size(); ++i)
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const auto& [pa, a] = items[i];
                    const auto& [pb, b] = items[j];
                    // A widget and its own descendant are meant to overlap, as a label does with
                    // its button.
                    if (under(pa, pb) || under(pb, pa)) continue;
                    // Length shared along x: the smaller right edge minus the larger left edge,
                    // negative when the two are apart. Spans 10 to 110 and 105 to 200 share 5.
                    // Both axes have to share more than one pixel to count, so widgets that merely
                    // touch pass.
                    const float ox = std::min(a[0] + a[2], b[0] + b[2]) - std::max(a[0], b[0]);
                    const float oy = std::min(a[1] + a[3], b[1] + b[3]) - std::max(a[1], b[1]);
                    EXPECT_FALSE(ox > 1 && oy > 1) << pa << " overlaps " << pb;
                }
        }
    }
}

// The bad action stands on the third line, after a comment and a valid action, so the number shows
// that comment lines are counted. The valid line must not run either, which the absent data
// directory confirms. Exit code 2 sets a malformed script apart from a failed save, which gives 1.
TEST(HudScript, AMalformedScriptStopsTheRunBeforeAnythingRunsWithItsLineNumber) {
    Scripted s;
    s.script = "# a test\n0.5 key Escape\n1 klick 10 10\n";
    const ProcessResult r = s.Run("--mode Run5km");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "kestrel: --input-script " + s.dir.str() + "/script.txt: line 3: unknown action 'klick'\n");
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "data")) << "nothing ran";
}

}  // namespace
}  // namespace Kestrel::App
