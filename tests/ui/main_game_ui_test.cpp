// The HUD's readouts, its count-down and pause on game time, and its layout's options (swap,
// touch buttons or key hints), in the game's own HUD over the real car.
#include "ui/main_game_ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/on_screen_controls.h"
#include "hud_scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_animation.h"
#include "ui/time_formatter.h"

namespace Kestrel {
namespace {

using HudTesting::HudOptions;
using HudTesting::HudScene;

// Tests the HUD from its text functions up to keys and pointers, without booting a session. The
// text cases call static functions and need no scene; the others build a HudScene, whose
// constructor has already run a zero-length frame for the set-up. Input is queued and then a frame
// is run before the effect is checked. The time scale ties the pause cases together: pausing sets
// it to 0 and disables the tilt controls, and leaving the pause undoes both.
TEST(MainGameUI, ReadoutsRoundToNearestWithHalvesToEven) {
    const struct {
        float scaled;  // the value before rounding
        bool mph;
        const char* text;
    } speeds[] = {
        {4.5f, false, "4 km/h"}, {5.5f, false, "6 km/h"}, {2.49f, false, "2 km/h"}, {0, false, "0 km/h"},
        {4.5f, true, "4 mph"},   {5.5f, true, "6 mph"},   {187.4f, false, "187 km/h"},
    };
    for (const auto& c : speeds) {
        const float metresPerSecond = c.scaled / (c.mph ? 2.2369f : 3.6f);
        // The rounding cases only mean something on an exact half. 4.5 / 3.6 is 1.25 and must
        // scale back to 4.5; a result one bit off would be rounded as an ordinary value and no
        // longer test the tie.
        ASSERT_EQ(metresPerSecond * (c.mph ? 2.2369f : 3.6f), c.scaled) << "the case must scale back exactly";
        EXPECT_EQ(MainGameUI::SpeedText(metresPerSecond, c.mph), c.text) << c.scaled;
    }

    const std::pair<int, const char*> gears[] = {{-1, "R"}, {0, "N"}, {1, "1"}, {6, "6"}};
    for (const auto& [g, text] : gears) EXPECT_EQ(MainGameUI::GearText(g), text) << g;

    // Metres below 1000 and kilometres from there, decided before rounding, so 999.5 gives 1000 m.
    // The half in 998.5 goes to the even 998, and a negative distance is shown as it is, not held
    // at zero.
    const std::pair<float, const char*> distances[] = {
        {1000.0f, "1.0 km"}, {999.5f, "1000 m"}, {998.5f, "998 m"}, {4321.0f, "4.3 km"},
        {0.4f, "0 m"},       {-2.4f, "-2 m"},    {30000.0f, "30.0 km"},
    };
    for (const auto& [d, text] : distances) EXPECT_EQ(MainGameUI::RemainingDistanceText(d), text) << d;
}

TEST(TimeFormatter, MinutesApostropheTwoDigitSecondsQuoteAndThreeDigitMilliseconds) {
    // Minutes are neither padded nor turned into hours: 3600 s is 60'. 125.5 s splits into 2
    // minutes, 5 seconds and 500 ms, and 599.999 s must stay at 9' 59" without carrying into the
    // tenth minute.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0' 00\" 000"},    {3600.0f, "60' 00\" 000"}, {125.5f, "2' 05\" 500"},
        {59.5f, "0' 59\" 500"},   {61.25f, "1' 01\" 250"},   {599.999f, "9' 59\" 999"},
    };
    for (const auto& [t, text] : cases) EXPECT_EQ(TimeFormatter::Format(t), text) << t;
}

// The count-down as the session runs it, frame by frame on game time.
TEST(MainGameUI, CountDownShowsEachFigureForItsTimeAndAllowsPausingOnlyAfterGo) {
    HudScene s;
    EXPECT_FALSE(s.Shown("whileGame/count")) << "hidden by the set-up";
    // StartCountDown only supplies the sequence; StartSequence sets it going, and the frames below
    // move it on.
    s.ui->StartSequence(s.ui->StartCountDown());
    // Frames of an eighth of a second add up exactly, so the steps fall on frames.
    const struct {
        float at;  // s since the count-down began
        const char* text;  // null: the figure is gone
        bool canPause;
    } expected[] = {
        {0.125f, "3", false}, {0.875f, "3", false}, {1.0f, "2", false}, {2.0f, "1", false},
        {3.0f, "GO!", false}, {3.375f, "GO!", false}, {3.5f, nullptr, true},
    };
    float t = 0;
    for (const auto& e : expected) {
        // t carries over from row to row, so the rows must be in rising order. 0.125 adds up
        // without error in binary, so the loop stops exactly on the row's time.
        for (; t < e.at; t += 0.125f) s.Frame(0.125f);
        if (e.text) {
            ASSERT_TRUE(s.Shown("whileGame/count")) << "at " << e.at;
            EXPECT_EQ(s.TextOf(s.ui->count), e.text) << "at " << e.at;
        } else {
            EXPECT_FALSE(s.Shown("whileGame/count")) << "at " << e.at;
        }
        EXPECT_EQ(s.ui->canPause, e.canPause) << "at " << e.at;
        if (!e.canPause) {
            // Tried at every step before the end: a pause that got through would set the time
            // scale to 0 and stall the count-down for the rows that follow.
            s.ui->OnPauseButtonClicked();
            EXPECT_EQ(s.runtime->time().timeScale, 1) << "pause pressed at " << e.at << " does nothing";
            EXPECT_FALSE(s.Shown("pausedUI"));
        }
    }
    s.ui->OnPauseButtonClicked();
    EXPECT_EQ(s.runtime->time().timeScale, 0);
    EXPECT_FALSE(s.tilt->enabled());
    EXPECT_FALSE(s.Shown("whileGame"));
    EXPECT_TRUE(s.Shown("pausedUI/card/resumeButton"));
}

TEST(MainGameUI, CountDownFigurePopsOnGameTimeSoAPauseFreezesIt) {
    HudScene s;
    s.ui->StartSequence(s.ui->StartCountDown());
    // The pop is an animation on the figure's own widget, so its clock can be read apart from the
    // text.
    const Engine::WidgetAnimation& pop = *s.ui->count->GetComponent<Engine::WidgetAnimation>();
    s.Frame(0.1f);
    const float midway = pop.time();
    ASSERT_GT(midway, 0.0f);
    ASSERT_TRUE(pop.isPlaying());
    // Sets the time scale directly instead of pausing through the HUD, which would also hide the
    // driving widgets. Only the effect of stopped game time is left to see.
    s.runtime->time().timeScale = 0;
    s.runtime->RunFrames(5, 0.1f);
    // Exact equality holds because a frame at time scale 0 adds nothing, though five frames of 0.1
    // s pass.
    EXPECT_EQ(pop.time(), midway);
    EXPECT_EQ(s.TextOf(s.ui->count), "3") << "and the sequence waits too";
}

TEST(MainGameUI, ResumeShowsTheDrivingWidgetsButTheGameStaysFrozenUntilExitFromPause) {
    HudScene s;
    // Skips the count-down, which would otherwise have to run out before a pause is accepted.
    s.ui->canPause = true;
    s.ui->OnPauseButtonClicked();
    s.Frame();
    // Resuming has two halves: this one swaps the menu for the driving widgets, and
    // OnExitFromPause restarts time and gives the controls back. Calling only the first leaves the
    // game frozen.
    s.ui->OnResumeButtonClicked();
    s.Frame();
    EXPECT_TRUE(s.Shown("whileGame"));
    EXPECT_FALSE(s.Shown("pausedUI"));
    EXPECT_EQ(s.runtime->time().timeScale, 0);
    EXPECT_FALSE(s.tilt->enabled());
    s.ui->OnExitFromPause();
    EXPECT_EQ(s.runtime->time().timeScale, 1);
    EXPECT_TRUE(s.tilt->enabled());

    // The menu's own resume button does both, through the same click a player makes.
    s.ui->OnPauseButtonClicked();
    s.Frame();
    ASSERT_TRUE(s.layer.ClickWidget("pausedUI/card/resumeButton"));
    s.runtime->RunFrames(2);
    EXPECT_EQ(s.runtime->time().timeScale, 1);
    EXPECT_TRUE(s.tilt->enabled());
    EXPECT_TRUE(s.Shown("whileGame"));
}

TEST(MainGameUI, EscapeOpensThePauseMenuAndClosesItOnceWithoutWorkingTheCar) {
    HudScene s;
    s.ui->canPause = true;
    // Holds the key for one frame and releases it in the next, so a second call counts as a new
    // press. Naming the keyboard as the last device is what makes the focus visible below.
    auto key = [&](Engine::Key k) {
        s.Queue([k](Engine::Input& in) {
            in.SetKey(k, true);
            in.SetLastDevice(Engine::InputDevice::Keyboard);
        });
        s.Frame();
        s.Queue([k](Engine::Input& in) { in.SetKey(k, false); });
        s.Frame();
    };
    key(Engine::Key::Escape);
    EXPECT_EQ(s.runtime->time().timeScale, 0);
    EXPECT_TRUE(s.Shown("pausedUI"));
    EXPECT_EQ(s.layer.focus(), static_cast<Engine::Selectable*>(s.layer.FindWidget("pausedUI/card/resumeButton")->GetComponent<Engine::Button>()));
    EXPECT_TRUE(s.layer.focusVisible()) << "a keyboard player sees where Enter acts";
    // Esc reaches the menu as its back action and the game as the pause action in one frame.
    s.layer.Back();
    key(Engine::Key::Escape);
    EXPECT_EQ(s.runtime->time().timeScale, 1);
    EXPECT_FALSE(s.Shown("pausedUI"));
    // Pad B closes the menu as back; as the reset button it does nothing in that frame.
    key(Engine::Key::Escape);
    ASSERT_EQ(s.runtime->time().timeScale, 0);
    // A large value makes a reset easy to see: one would start the timer again, while the check
    // below still finds it above 9.
    s.tilt->timer = 10;  // long past the last reset
    s.layer.Back();
    s.Queue([](Engine::Input& in) { in.SetButton(Engine::GamepadButton::B, true); });
    s.Frame();
    EXPECT_EQ(s.runtime->time().timeScale, 1);
    EXPECT_GT(s.tilt->timer, 9.0f) << "no reset";
}

TEST(MainGameUI, SwapPutsTheGasButtonWhereTheBrakeWasPlacedAndTheReverse) {
    auto rects = [](bool swap) {
        // A new scene for each setting, because the option is handed over while the HUD is built.
        HudScene s({.swap = swap});
        // The pedals are shown only for touch, and RectOf needs a visible widget.
        s.Queue([](Engine::Input& in) { in.SetLastDevice(Engine::InputDevice::Touch); });
        s.Frame();
        return std::pair{s.RectOf("whileGame/gas"), s.RectOf("whileGame/brake")};
    };
    const auto [gas, brake] = rects(false);
    const auto [swappedGas, swappedBrake] = rects(true);
    EXPECT_GT(gas.x, brake.x) << "gas on the right";
    // Compares whole rectangles, so the pedals must trade size as well as position.
    EXPECT_EQ(swappedGas, brake);
    EXPECT_EQ(swappedBrake, gas);
}

TEST(MainGameUI, SpeedAndGearFollowTheCarInTheUnitTheOptionsChoose) {
    for (bool mph : {false, true}) {
        HudScene s({.useMph = mph});
        // In mph this is 25 * 2.2369 = 55.92, which rounds up to 56, so the two units cannot pass
        // with each other's text.
        s.body.set_velocity({0, 0, 25});  // 90 km/h, 55.9 mph
        s.Frame();
        EXPECT_EQ(s.TextOf(s.ui->speed), mph ? "56 mph" : "90 km/h");
        EXPECT_EQ(s.TextOf(s.ui->gear), MainGameUI::GearText(s.car->GetComponent<Corvid::Vehicle::Drivetrain>()->gear()));
    }
}

TEST(OnScreenControls, TouchShowsTheButtonsAndKeysOrAPadShowTheirHints) {
    HudScene s;
    auto use = [&](Engine::InputDevice d) {
        s.Queue([d](Engine::Input& in) { in.SetLastDevice(d); });
        s.Frame();
    };
    EXPECT_FALSE(s.Shown("whileGame/gas")) << "a desktop without a touch screen starts with the hints";
    EXPECT_TRUE(s.Shown("whileGame/keyHints"));
    // Kept for comparison with the pad's hints further down, which need a wider pill.
    const float keyboardWidth = s.RectOf("whileGame/keyHints").w;
    use(Engine::InputDevice::Touch);
    for (const char* b : {"whileGame/gas", "whileGame/brake", "whileGame/pauseButton", "whileGame/resetButton"})
        EXPECT_TRUE(s.Shown(b)) << b;
    EXPECT_FALSE(s.Shown("whileGame/keyHints"));
    use(Engine::InputDevice::Gamepad);
    EXPECT_FALSE(s.Shown("whileGame/gas"));
    const std::string pad = s.layer.FindWidget("whileGame/keyHints/text")->GetComponent<Engine::Text>()->plainText();
    EXPECT_NE(pad.find("RT Gas"), std::string::npos) << pad;
    EXPECT_NE(pad.find("Start Pause"), std::string::npos) << pad;
    EXPECT_GT(s.RectOf("whileGame/keyHints").w, keyboardWidth) << "the pill fits the pad's longer names";

    // A key bound elsewhere shows where it is bound.
    Engine::InputBindings b = DefaultBindings();
    // Changes the pause keys alone; the other actions keep their defaults, so the hints below show
    // one moved key among unmoved ones.
    for (Engine::ActionBinding& a : b.actions)
        if (a.action == Actions::kPause) a.keys = {Engine::Key::F1};
    s.runtime->input().SetBindings(b);
    use(Engine::InputDevice::Keyboard);
    const std::string keys = s.layer.FindWidget("whileGame/keyHints/text")->GetComponent<Engine::Text>()->plainText();
    EXPECT_NE(keys.find("\u2191 Gas"), std::string::npos) << keys;
    EXPECT_NE(keys.find("E/Q Shift"), std::string::npos) << keys;
    EXPECT_NE(keys.find("F1 Pause"), std::string::npos) << keys;
}

TEST(OnScreenControls, TheOnScreenPedalsDriveLikeTheKeysAndCarryTheHighlight) {
    HudScene s;
    s.Queue([](Engine::Input& in) { in.SetLastDevice(Engine::InputDevice::Touch); });
    s.Frame();
    const Engine::Vec2 gas = s.RectOf("whileGame/gas").center();
    // The pointer stays down over the following frames, and the release must carry the same id, 3,
    // to let go of this pedal.
    s.layer.PointerDown(3, gas);
    s.Frame();
    // Highlights are switched on with the pedal already held, and one more frame lets them follow
    // it.
    s.shadow->show = true;
    s.Frame();
    EXPECT_EQ(s.controller.gasRateTarget(), 1.0f);
    EXPECT_TRUE(s.shadow->gas->enabled()) << "the held pedal's highlight";
    EXPECT_FALSE(s.shadow->brake->enabled());
    s.layer.PointerUp(3, gas);
    s.Frame();
    EXPECT_EQ(s.controller.gasRateTarget(), 0.0f);
}

}  // namespace
}  // namespace Kestrel
