// The HUD through the executable, as a tester scripts it: `--input-script` with dumps of what is
// shown, headless, for a drive started with --mode and for the built-in driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/run_process.h"
#include "../support/temp_dir.h"

namespace Kestrel::App {
namespace {

using nlohmann::json;
using Testing::ProcessResult;
using Testing::RunKestrel;

struct Scripted {
    Testing::TempDir dir;
    std::string script;
    // A line of the script that dumps the interface into `name`.json.
    void Dump(double at, const std::string& name) { Line(at, "dump " + File(name)); }
    void Line(double at, const std::string& action) { script += std::to_string(at) + " " + action + "\n"; }
    std::string File(const std::string& name) const { return dir.str() + "/" + name + ".json"; }
    ProcessResult Run(const std::string& args) {
        std::ofstream(dir.str() + "/script.txt") << script;
        return RunKestrel("--headless " + args + " --data-dir " + dir.str() + "/data --input-script " + dir.str() + "/script.txt");
    }
    json Read(const std::string& name) const {
        std::ifstream in(File(name));
        EXPECT_TRUE(in) << name << " was not written";
        return in ? json::parse(in) : json::object();
    }
};

const json* Widget(const json& dump, const std::string& path) {
    for (const json& w : dump["widgets"])
        if (w["path"] == path) return &w;
    return nullptr;
}
std::string TextOf(const json& dump, const std::string& path) {
    const json* w = Widget(dump, path);
    return w ? (*w)["text"].get<std::string>() : "(not shown)";
}

TEST(HudScript, CountDownPauseResumeAndARetryFromThePauseMenuThatLeavesTimeRunning) {
    Scripted s;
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
        if (shown.empty() || shown.back().first != text) shown.push_back({text, 0});
        ++shown.back().second;
    }
    ASSERT_EQ(shown.size(), 4u);
    const char* order[] = {"3", "2", "1", "GO!"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].first, order[i]);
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
    EXPECT_EQ(TextOf(r1, time).substr(0, 6), "0' 02\"") << "game time stood still for the two seconds paused";
    EXPECT_NE(TextOf(r1, time), TextOf(r2, time)) << "and runs again";

    const json t1 = s.Read("retried1"), t2 = s.Read("retried2");
    EXPECT_EQ(t1["scene"], "Game");
    EXPECT_EQ(t1["timeScale"], 1.0) << "the new drive is not frozen";
    EXPECT_NE(TextOf(t1, "whileGame/count"), TextOf(t2, "whileGame/count")) << "its count-down runs";
    EXPECT_EQ(TextOf(t2, time), "0' 00\" 000");
}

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
        int now = 0;
        if (Widget(d, "finish/card/finishText")) now = 1;
        if (Widget(d, "finish/card/resultLabel")) now = 2;
        if (Widget(d, "finish/card/result")) now = 3;
        if (Widget(d, "exitDialog/retryButton")) now = 4;
        EXPECT_GE(now, stage) << "dump " << i;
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
