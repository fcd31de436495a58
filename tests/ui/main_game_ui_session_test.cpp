// The HUD in the game as it boots: the mode's panel and its readouts from the session, the
// arcade's time-extension display and the finish and result sequence, on game time.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "core/title_manager.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layer.h"
#include "routing/player.h"
#include "ui/main_game_ui.h"
#include "ui/time_formatter.h"
#include "../support/temp_dir.h"

namespace Kestrel {
namespace {

// Frames of an eighth of a second add up exactly, so the sequences' steps fall on frames.
constexpr float kFrame = 0.125f;

// Boots the whole game into one mode and reads the HUD as the session drives it. The constructor
// goes through the title, starts the mode and waits for the game scene's manager, so a test can
// use gm() and ui() straight away. Tests that need a running drive then call RunUntilOn, fix the
// distance with SetDistance and step on in eighths of a second. Expected times are taken from the
// manager itself, so they do not depend on how long the boot took.
struct Session {
    // Declared before the runtime, so the directory is destroyed after the runtime that keeps its
    // data there.
    Testing::TempDir dir;
    Engine::Runtime rt;
    Engine::UiLayer& layer = Engine::UiLayer::Of(rt);

    explicit Session(GameMode mode) {
        rt.printErrors = true;
        // Must be set before Boot, which already reads the player's files from this path.
        rt.persistentDataPath = dir.str();
        layer.SetScreen(1280, 720);
        Content::Boot(rt);
        // The title appears only after some frames, and the next line dereferences it, so the wait
        // has to come first.
        EXPECT_TRUE(rt.RunUntil([&] { return rt.FindObjectOfType<TitleManager>() != nullptr; }, 60));
        rt.FindObjectOfType<TitleManager>()->StartGame(mode);
        EXPECT_TRUE(rt.RunUntil([&] { return gm() != nullptr; }, 60));
    }
    // Looked up on each call and null until the game scene exists; ui() relies on the constructor
    // having waited for it.
    GameManager* gm() const { return rt.FindObjectOfType<GameManager>(); }
    MainGameUI& ui() const { return *gm()->ui; }
    bool RunUntilOn() { return rt.RunUntil([&] { return gm()->state() == GameState::On; }, 2000, kFrame); }
    // The drive's distance as the case sets it, the player's own measuring stopped.
    void SetDistance(float metres) {
        // The player stays disabled from here on, so the distance holds still between calls and
        // changes only through this method.
        gm()->player->set_enabled(false);
        gm()->player->set_totalDistance(metres);
    }
    bool Shown(const std::string& path) { return layer.FindWidget(path) != nullptr; }
    std::string Text(const std::string& path) {
        Engine::RectTransform* rt_ = layer.FindWidget(path);
        Engine::Text* t = rt_ ? rt_->GetComponent<Engine::Text>() : nullptr;
        // A missing widget and one without text both give this marker, so a comparison fails with
        // a readable message instead of dereferencing null.
        return t ? t->text() : "(not shown)";
    }
    // Adding a half before the cast rounds to the nearest frame: 1.875 s is 15 frames, and 0 s
    // runs none, which the finish test's first step uses.
    void Seconds(float s) { rt.RunFrames(static_cast<int>(s / kFrame + 0.5f), kFrame); }
};

TEST(MainGameUISession, EachModeShowsItsOwnPanelWithTheSessionsValues) {
    const struct {
        GameMode mode;
        const char* panel;
        std::vector<std::pair<const char*, const char*>> texts;  // before the start
    } cases[] = {
        {GameMode::FreeRoam, "freeRoamUI", {{"freeTotal", "0.0 km"}}},
        {GameMode::Arcade, "arcadeUI", {{"arcadeRemain", "1.5 km"}, {"arcadeTime", "50.0"}, {"arcadeTotal", "0.0 km"}}},
        {GameMode::RunFor3Minutes, "runForUI", {{"runForTime", "180.0"}, {"runForTotal", "0.0 km"}}},
        {GameMode::Run10km, "runDistanceUI", {{"runDistanceRemain", "10.0 km"}, {"runDistanceTime", "0' 00\" 000"}}},
    };
    for (const auto& c : cases) {
        // A fresh boot for each mode, without RunUntilOn, so the texts are those before the start:
        // three minutes stand at 180.0.
        Session s(c.mode);
        s.rt.Frame(kFrame);
        // Looks at all four panels, so a second one left visible fails as surely as the right one
        // missing.
        for (const char* panel : {"freeRoamUI", "arcadeUI", "runForUI", "runDistanceUI"})
            EXPECT_EQ(s.Shown(std::string("whileGame/") + panel), panel == std::string(c.panel)) << GameModeName(c.mode) << " " << panel;
        for (const auto& [widget, text] : c.texts)
            EXPECT_EQ(s.Text(std::string("whileGame/") + c.panel + "/" + widget), text) << GameModeName(c.mode);
    }
}

TEST(MainGameUISession, RemainingDistanceAndElapsedTimeFollowTheDrive) {
    Session s(GameMode::Run5km);
    ASSERT_TRUE(s.RunUntilOn());
    s.SetDistance(4000.5f);  // 999.5 m left: rounds to the even 1000
    s.Seconds(1.0f);
    // The unit is chosen before rounding: 999.5 is below 1000 and stays in metres, although it
    // prints as 1000.
    EXPECT_EQ(s.Text("whileGame/runDistanceUI/runDistanceRemain"), "1000 m");
    EXPECT_EQ(s.Text("whileGame/runDistanceUI/runDistanceTime"), TimeFormatter::Format(s.gm()->totalTime()));
    s.SetDistance(3000.0f);
    s.rt.Frame(kFrame);
    EXPECT_EQ(s.Text("whileGame/runDistanceUI/runDistanceRemain"), "2.0 km");
}

TEST(MainGameUISession, TimeExtensionShowsTheBannerThenTheNextTargetThenTheTimeLeft) {
    Session s(GameMode::Arcade);
    ASSERT_TRUE(s.RunUntilOn());
    s.SetDistance(1500.0f);  // the first target: the next is 3535.26 m, 2035 m further
    s.rt.Frame(kFrame);
    EXPECT_TRUE(s.Shown("whileGame/timeExtended"));
    EXPECT_FALSE(s.Shown("whileGame/timeExtended2"));
    s.Seconds(1.0f);
    EXPECT_FALSE(s.Shown("whileGame/timeExtended"));
    // 3535.26 - 1500 is 2035.26 m, shown as 2.0 km: the distance still to go, not the target's
    // place on the road.
    EXPECT_EQ(s.Text("whileGame/timeExtended2"), "Next: 2.0 km");
    s.Seconds(1.5f);
    const std::string left = s.Text("whileGame/timeExtended2");
    // rfind from position 0 is a prefix test. The prefix has six characters, so substr(6) below
    // leaves the bare number.
    EXPECT_EQ(left.rfind("Time: ", 0), 0u) << left;
    EXPECT_NEAR(std::stof(left.substr(6)), s.gm()->timeLeft(), 0.2f);
    s.Seconds(1.0f);
    EXPECT_NE(s.Text("whileGame/timeExtended2"), left) << "it follows the time left";
    s.Seconds(1.0f);
    EXPECT_FALSE(s.Shown("whileGame/timeExtended2")) << "gone after about four seconds";
}

TEST(MainGameUISession, FinishShowsTheBannerThenTheModeThenTheResultThenTheWaysOut) {
    Session s(GameMode::Run5km);
    ASSERT_TRUE(s.RunUntilOn());
    s.SetDistance(5000.0f);
    s.rt.Frame(kFrame);
    ASSERT_EQ(s.gm()->state(), GameState::Finished);
    // Kept from the finishing frame and compared with the result text four seconds later, so a
    // clock that ran on after the finish would show.
    const float time = s.gm()->totalTime();
    EXPECT_FALSE(s.ui().canPause);
    EXPECT_FALSE(s.Shown("whileGame"));
    const struct {
        // Counted from the finish, not from the previous row. The label and the exit buttons are
        // each checked one frame before they appear (1.875 and 3.875) and on the frame itself (2
        // and 4).
        float after;  // s since the finish
        bool label, result, exit;
    } steps[] = {{0, false, false, false}, {1.875f, false, false, false}, {2.0f, true, false, false},
                 {2.5f, true, true, false}, {3.875f, true, true, false}, {4.0f, true, true, true}};
    float t = 0;
    for (const auto& step : steps) {
        // Runs only the difference to the last row, so the rows must stay in rising order.
        s.Seconds(step.after - t);
        t = step.after;
        EXPECT_TRUE(s.Shown("finish/card/finishText")) << t;
        EXPECT_EQ(s.Shown("finish/card/resultLabel"), step.label) << t;
        EXPECT_EQ(s.Shown("finish/card/result"), step.result) << t;
        EXPECT_EQ(s.Shown("exitDialog/retryButton"), step.exit) << t;
    }
    EXPECT_EQ(s.Text("finish/card/finishText"), "FINISH!");
    EXPECT_EQ(s.Text("finish/card/resultLabel"), "Run5km");
    EXPECT_EQ(s.Text("finish/card/result"), TimeFormatter::Format(time));
    s.rt.Frame(kFrame);
    EXPECT_EQ(s.layer.Dump()["focus"], "exitDialog/retryButton") << "Enter retries at once";
}

}  // namespace
}  // namespace Kestrel
