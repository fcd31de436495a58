// The title menus through the executable, as a player works them and a tester scripts them:
// `--input-script` by keys, pad, stick, mouse and touch, dumps of what is shown, and the profile
// as `kestrel profile show` prints it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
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

// The pages of the main menu's right-hand panel, two to a row, in reading order.
const char* const kPages[] = {"Records", "Options", "Setting", "Paint Shop", "Readme", "Controls", "Sign In", "Sign In"};
// Runs parallel to kPages: the button at index i opens the page whose header is kPages[i]. The
// last two both give Sign In because nobody is signed in during these tours.
const char* const kPageButtons[] = {"recordsButton", "optionsButton",  "settingButton",      "paintShopButton",
                                    "readmeButton",  "controlsButton", "leaderboardsButton", "achievementsButton"};

// Every page, one after the other, by one kind of input: into it, a look, back out, a look.
struct Tour {
    Scripted s;
    // The script time of the next line. It starts at one second and grows with every Step and
    // Look, so the actions are spaced out without times written by hand.
    double t = 1.0;
    void Step(const std::string& action) {
        // This only adds a line to the script; nothing is played until Run is called on s.
        s.Line(t, action);
        t += 0.2;
    }
    // The name must be "in" or "out" followed by the page's index, since Check reads the dumps
    // back by those names.
    void Look(const std::string& name) {
        s.Dump(t, name);
        t += 0.1;
    }
    // Each page's header while on it, and where the focus is when back on the main menu.
    void Check(const std::string& how) {
        for (int i = 0; i < 8; ++i) {
            const json in = s.Read("in" + std::to_string(i)), out = s.Read("out" + std::to_string(i));
            EXPECT_EQ(TextOf(in, "HeaderText"), kPages[i]) << how << ", page " << i;
            EXPECT_EQ(TextOf(out, "HeaderText"), "Main Menu") << how << ", page " << i;
        }
    }
};

// The moves from page button to page button: from the first mode (where the first move puts the
// focus) across the modes to Records, then across and down-and-back across, row by row.
const std::vector<std::string> kRoutes[] = {{"right", "right"}, {"right"}, {"down", "left"}, {"right"},
                                            {"down", "left"},   {"right"}, {"down", "left"}, {"right"}};

TEST(TitleScript, EveryPageIsReachedAndLeftByKeysAloneByThePadsDpadAndItsStick) {
    const struct {
        const char* how;
        // first is played once, to bring the focus into the menu, and the others serve the routes.
        // A step of the stick is two actions, the push and the return to 0, so that each push
        // counts as one move.
        std::vector<std::string> first, down, left, right;  // the actions of one step
        std::string enter, back;
    } ways[] = {
        {"keys", {"key Down"}, {"key Down"}, {"key Left"}, {"key Right"}, "key Return", "key Escape"},
        {"d-pad", {"pad dpdown"}, {"pad dpdown"}, {"pad dpleft"}, {"pad dpright"}, "pad a", "pad b"},
        {"stick",
         {"padaxis lefty -1", "padaxis lefty 0"},
         {"padaxis lefty -1", "padaxis lefty 0"},
         {"padaxis leftx -1", "padaxis leftx 0"},
         {"padaxis leftx 1", "padaxis leftx 0"},
         "pad a",
         "pad b"},
    };
    for (const auto& w : ways) {
        // Each kind of input gets a tour of its own, and so a run of the executable that starts
        // from the beginning.
        Tour tour;
        for (const std::string& a : w.first) tour.Step(a);
        for (int i = 0; i < 8; ++i) {
            // A route starts at the button of the page just left. For page 2 the focus is on
            // Options, at the right of the first row: down leads to Paint Shop, then left to
            // Setting.
            for (const std::string& move : kRoutes[i])
                for (const std::string& a : move == "right" ? w.right : move == "left" ? w.left : w.down) tour.Step(a);
            tour.Step(w.enter);
            tour.Look("in" + std::to_string(i));
            tour.Step(w.back);
            tour.Look("out" + std::to_string(i));
        }
        // Up to here the loop has only written the script; this plays the whole tour in one run,
        // and the dumps can be read afterwards.
        const ProcessResult r = tour.s.Run("");
        ASSERT_EQ(r.code, 0) << w.how << ": " << r.err;
        tour.Check(w.how);
        // The routes rely on this: if the focus did not return to the button that opened the page,
        // every later move would start from the wrong place.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tour.s.Read("out" + std::to_string(i))["focus"], std::string("mainMenuUI/") + kPageButtons[i])
                << w.how << ": back where it left";
    }
}

TEST(TitleScript, EveryPageIsReachedAndLeftByTouchAlone) {
    // Where the buttons are, from a first look at the main menu.
    Scripted look;
    look.Dump(1.0, "menu");
    ASSERT_EQ(look.Run("").code, 0);
    const json menu = look.Read("menu");
    // Gives the middle of a widget as the "X Y" text a touch action takes. The rect is x, y,
    // width, height, so 100, 40, 300, 80 gives 250 and 80, written with decimals, which the script
    // accepts.
    auto centre = [](const json& dump, const std::string& path) {
        const json* w = Widget(dump, path);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this lambda
        // returns a string. The line below then keeps the null pointer from being used.
        EXPECT_TRUE(w) << path;
        if (!w) return std::string("0 0");
        const json& r = (*w)["rect"];
        return std::to_string(r[0].get<float>() + r[2].get<float>() / 2) + " " + std::to_string(r[1].get<float>() + r[3].get<float>() / 2);
    };

    Tour tour;
    // Each tap uses a new finger ID, the same one for its touchdown and touchup, so no two taps
    // can be taken for one touch.
    int finger = 1;
    auto tap = [&](const std::string& at) {
        tour.Step("touchdown " + std::to_string(finger) + " " + at);
        tour.Step("touchup " + std::to_string(finger) + " " + at);
        ++finger;
    };
    // The interface behind each page, in the order of kPageButtons. These names follow no pattern
    // from the button's name (readmeButton opens tutorialUI), so they have to be listed.
    const char* backs[] = {"recordUI", "optionsUI", "settingUI", "paintUI", "tutorialUI", "controlsUI", "signInUI", "signInUI"};
    for (int i = 0; i < 8; ++i) {
        tap(centre(menu, std::string("mainMenuUI/") + kPageButtons[i]));
        tour.Look("in" + std::to_string(i));
        // The page's own back button, where this page has put it.
        Scripted page;
        // A separate short run, which opens the page by name merely to learn where its back button
        // is. The tour is still being written at this point, so it cannot be asked itself.
        page.Line(1.0, std::string("click-widget mainMenuUI/") + kPageButtons[i]);
        page.Dump(1.5, "page");
        ASSERT_EQ(page.Run("").code, 0);
        tap(centre(page.Read("page"), std::string(backs[i]) + "/backButton"));
        tour.Look("out" + std::to_string(i));
    }
    // The tour is played here, after one run for the menu and eight for the pages: ten runs of the
    // executable in all.
    const ProcessResult r = tour.s.Run("");
    ASSERT_EQ(r.code, 0) << r.err;
    tour.Check("touch");
}

TEST(TitleScript, TogglesSlidersAndPaintReachTheProfileWhenTheirPagesAreLeft) {
    // Every toggle here must have its option in the list below. The lists are not compared pair by
    // pair: all toggles are clicked, then all options must have flipped, so a new toggle needs an
    // entry in both and in the defaults.
    const char* toggles[] = {"antiAliasingToggle", "shadowsToggle", "BGMToggle",     "SEToggle",   "ATToggle",
                             "MphToggle",          "cameraToggle",  "hideEnvToggle", "swapToggle", "fogToggle"};
    const char* options[] = {"enableAntiAliasing", "enableShadows", "enableBGM", "enableSE", "enableAT",
                             "useMph",             "subjectiveCamera", "hideEnv", "swap",     "fog"};
    Scripted s;
    double t = 1.0;
    // Adds an action and moves the time on by 0.2 s, so that a click on a page comes after the
    // click that opened it.
    auto at = [&](const std::string& action) {
        s.Line(t, action);
        t += 0.2;
    };
    at("click-widget mainMenuUI/optionsButton");
    for (const char* toggle : toggles) at(std::string("click-widget optionsUI/") + toggle);
    at("click-widget optionsUI/backButton");
    at("click-widget mainMenuUI/settingButton");
    at("slide-widget settingUI/finalDriveRatioSlider 0.25");
    at("slide-widget settingUI/steerAngleSlider 0.75");
    at("slide-widget settingUI/suspensionSlider 1");
    at("click-widget settingUI/backButton");
    at("click-widget mainMenuUI/paintShopButton");
    at("click-widget paintUI/presetButton6");
    // The dump does not advance t, so it shares its second with the click on the back button.
    // Lines of the same second keep their order, so the paint page is still open when it is taken.
    s.Dump(t, "preset");
    at("click-widget paintUI/backButton");
    at("quit");
    const ProcessResult r = s.Run("");
    ASSERT_EQ(r.code, 0) << r.err;

    const json profile = s.Profile();
    // The values a new profile starts with. One click must leave each option at the opposite, so a
    // changed default has to be changed here as well.
    const json defaults = json::parse(R"({"enableAntiAliasing":true,"enableShadows":true,"enableBGM":true,"enableSE":true,
        "enableAT":true,"useMph":false,"subjectiveCamera":false,"hideEnv":false,"swap":false,"fog":true})");
    for (const char* option : options) EXPECT_EQ(profile["options"][option], !defaults[option].get<bool>()) << option << " flipped";
    EXPECT_EQ(profile["options"]["sendToLeaderboards"], true) << "has no toggle";
    // A drag lands on a pixel: within one of the slider's 544 units of travel at 1280x720.
    EXPECT_NEAR(profile["finalDriveRatioSetting"].get<double>(), 0.25, 0.004);
    // One unit of travel is 1/544, about 0.0018, so 0.004 allows for roughly two units.
    EXPECT_NEAR(profile["steerAngleSetting"].get<double>(), 0.75, 0.004);
    // 1 is the end of the slider's travel, so the value is compared exactly, unlike the two in
    // between.
    EXPECT_EQ(profile["suspensionSetting"], 1.0);
    // The preset's colour is stored, and the sliders and readouts show its channels.
    const std::string stored = profile["_bodyColor"];
    const json preset = s.Read("preset");
    // A # and two hexadecimal digits for each of three channels; the substr calls below rely on
    // this length.
    EXPECT_EQ(stored.size(), 7u);
    EXPECT_NE(stored, "#AC0000") << "not the factory red any more";
    for (int i = 0; i < 3; ++i) {
        const char* channel[] = {"red", "green", "blue"};
        // Channel i starts at 1 + 2 * i. In #AC0000 red is "AC", read in base 16 as 172, and green
        // is "00", which is 0. The readouts show the decimal number.
        const int value = std::stoi(stored.substr(1 + 2 * i, 2), nullptr, 16);
        EXPECT_EQ(TextOf(preset, std::string("paintUI/") + channel[i] + "SliderValue"), std::to_string(value)) << channel[i];
    }

    // Restore: 0.5 for all three, on the sliders and, once the page is left, in the file.
    Scripted again;
    // The second run starts from the profile the first one saved, with 0.25, 0.75 and 1 in it, so
    // Restore has something to undo. The copy must be made before again.Run.
    std::filesystem::copy(s.dataDir(), again.dataDir());
    again.Line(1.0, "click-widget mainMenuUI/settingButton");
    again.Line(1.2, "click-widget settingUI/restoreButton");
    // Taken before the page is left, so it shows the sliders themselves; the profile read further
    // down shows what leaving the page wrote.
    again.Dump(1.4, "restored");
    again.Line(1.5, "click-widget settingUI/backButton");
    ASSERT_EQ(again.Run("").code, 0);
    for (const char* slider : {"finalDriveRatioSlider", "steerAngleSlider", "suspensionSlider"})
        EXPECT_EQ((*Widget(again.Read("restored"), std::string("settingUI/") + slider))["value"], 0.5) << slider;
    const json restored = again.Profile();
    for (const char* key : {"finalDriveRatioSetting", "steerAngleSetting", "suspensionSetting"}) EXPECT_EQ(restored[key], 0.5) << key;
}

TEST(TitleScript, SignInThenTheLeaderboardsAndAchievementsShowTheDrivesOfThisProfile) {
    Scripted s;
    // A real drive into the same data directory, made before the title is run, so that the
    // leaderboard and the achievements have something to show. The seed is fixed to make the drive
    // repeatable.
    const ProcessResult drive = Testing::RunKestrel("--headless --autopilot RunFor1Minutes --seed 3 --data-dir " + s.dataDir());
    ASSERT_EQ(drive.code, 0) << drive.err;
    const double distance = json::parse(drive.out)["totalTrip"].get<double>();

    s.Line(1.0, "click-widget mainMenuUI/leaderboardsButton");  // not signed in: the name page
    s.Dump(1.2, "signIn");
    s.Line(1.3, "click-widget signInUI/playerNameField");
    s.Line(1.4, "text Ada");
    s.Line(1.5, "click-widget signInUI/signInButton");
    // Signing in leads back to the main menu and not on to the leaderboards, which is why the
    // button is clicked a second time below.
    s.Dump(1.7, "signedIn");
    s.Line(1.8, "click-widget mainMenuUI/leaderboardsButton");  // signed in now: it opens
    s.Dump(2.0, "leaderboards");
    s.Line(2.1, "click-widget leaderboardUI/backButton");
    s.Line(2.3, "click-widget mainMenuUI/achievementsButton");
    s.Dump(2.5, "achievements");
    // The click is there for its side effect: a widget out of sight is scrolled to before it is
    // clicked, and the dump that follows records how far the view moved.
    s.Line(2.6, "click-widget achievementUI/scroll/content/achievement13/state");  // far down: scrolled to
    s.Dump(2.8, "scrolled");
    const ProcessResult r = s.Run("");
    ASSERT_EQ(r.code, 0) << r.err;

    EXPECT_EQ(TextOf(s.Read("signIn"), "HeaderText"), "Sign In");
    EXPECT_EQ(TextOf(s.Read("signedIn"), "HeaderText"), "Main Menu") << "nothing opens on the sign-in itself";
    const json board = s.Read("leaderboards");
    EXPECT_EQ(TextOf(board, "HeaderText"), "Leaderboards");
    EXPECT_NE(TextOf(board, "leaderboardUI/leaderboardPlayer").find("Ada"), std::string::npos);
    const std::string row = "leaderboardUI/scroll/content/RunFor1Minutes/row0/";
    EXPECT_EQ(TextOf(board, row + "rank"), "1st");
    const std::string value = TextOf(board, row + "value");
    // stod reads the number at the front and stops at the first character that does not belong to
    // it, so a unit may follow.
    EXPECT_NEAR(std::stod(value), distance, 0.06) << value;
    // The only drive in this profile was of another mode, so Arcade's board must be empty.
    EXPECT_EQ(TextOf(board, "leaderboardUI/scroll/content/Arcade/noData"), "No Data");

    const json ach = s.Read("achievements");
    EXPECT_EQ(TextOf(ach, "HeaderText"), "Achievements");
    int unlocked = 0, shown = 0;
    bool minute = false;
    // Counts the rows until the first index that is not in the dump, so shown is right only while
    // the rows are numbered from 0 without a gap.
    for (int i = 0; Widget(ach, "achievementUI/scroll/content/achievement" + std::to_string(i)); ++i, ++shown) {
        const std::string at = "achievementUI/scroll/content/achievement" + std::to_string(i) + "/";
        const std::string state = TextOf(ach, at + "state");
        EXPECT_TRUE(state == "Unlocked" || state == "Locked") << state;
        // The comparison adds 1 or 0. With 2 of 5 rows unlocked, the summary checked below has to
        // read "2 of 5 unlocked".
        unlocked += state == "Unlocked";
        // The row is found by its text and not by its index. If no row has this condition, minute
        // stays false and the check after the loop fails.
        if (TextOf(ach, at + "condition") == "Finish a drive of Run For 1 Minutes") minute = state == "Unlocked";
    }
    EXPECT_TRUE(minute) << "the drive's mode is finished";
    EXPECT_EQ(TextOf(ach, "achievementUI/achievementSummary"), std::to_string(unlocked) + " of " + std::to_string(shown) + " unlocked");
    EXPECT_GT((*Widget(s.Read("scrolled"), "achievementUI/scroll"))["value"].get<double>(), 0.9);
}

TEST(TitleScript, AModeButtonStartsItsDriveAndTheResultLeadsBackToTheTitleWithTheRecord) {
    Scripted s;
    s.Line(1.0, "click-widget mainMenuUI/mode.RunFor1Minutes");
    // keydown and not key, so the key stays down; the script has no keyup, and the car keeps
    // accelerating through the whole drive.
    s.Line(3.0, "keydown Up");  // held through the count-down: it drives off at "GO!"
    s.Dump(10.0, "driving");
    // The mode is started at 1.0 and runs for a minute after the count-down, so 70.0 leaves nine
    // seconds for the count-down and for the result to appear.
    s.Dump(70.0, "result");
    s.Line(70.1, "click-widget exitDialog/backToTitleButton");
    s.Dump(71.0, "title");
    s.Line(71.1, "click-widget mainMenuUI/recordsButton");
    s.Dump(71.3, "records");
    const ProcessResult r = s.Run("");
    ASSERT_EQ(r.code, 0) << r.err;
    const json driving = s.Read("driving");
    EXPECT_EQ(driving["scene"], "Game");
    EXPECT_TRUE(Widget(driving, "whileGame/runForUI"));
    const json result = s.Read("result");
    ASSERT_TRUE(Widget(result, "exitDialog/backToTitleButton")) << "the ways out after the result";
    // The distance is taken as the text on the result card and looked for unchanged in the records
    // below, so both places must format it alike.
    const std::string distance = TextOf(result, "finish/card/result");
    const json title = s.Read("title");
    EXPECT_EQ(title["scene"], "Title");
    EXPECT_EQ(title["timeScale"], 1.0);
    EXPECT_EQ(TextOf(title, "HeaderText"), "Main Menu");
    EXPECT_NE(TextOf(title, "mileageLabel"), "MILEAGE: 0 km");
    const std::string records = TextOf(s.Read("records"), "recordUI/scroll/content/recordsText");
    EXPECT_NE(records.find("Run For 1 Minutes\n1st - " + distance + " - "), std::string::npos) << distance << "\n" << records;
}

TEST(TitleScript, AWidgetOutOfSightInAScrollViewIsScrolledToTheWheelScrollsAndAWidgetUnderADialogIsRefused) {
    Scripted s;
    s.Line(1.0, "click-widget mainMenuUI/controlsButton");
    // The slider is below the visible part of the page, so this has to scroll the view before it
    // can drag; the slid dump checks both effects.
    s.Line(1.2, "slide-widget controlsUI/scroll/content/sensitivity/sensitivitySlider 0.5");
    s.Dump(1.4, "slid");
    s.Line(1.45, "wheel 640 300 3");  // back toward the top, a wheel's three notches
    s.Dump(1.48, "wheeled");
    s.Line(1.5, "key Escape");
    s.Line(1.7, "key Escape");  // on the main menu: the quit question
    s.Dump(1.9, "asked");
    s.Line(2.0, "click-widget mainMenuUI/mode.Arcade");
    // This run is meant to fail at its last line, so the exit code is not asserted here. The dumps
    // made before the failure are still read.
    const ProcessResult r = s.Run("");
    const json slid = s.Read("slid");
    EXPECT_GT((*Widget(slid, "controlsUI/scroll"))["value"].get<double>(), 0.5);
    EXPECT_NEAR((*Widget(slid, "controlsUI/scroll/content/sensitivity/sensitivitySlider"))["value"].get<double>(), 0.5, 0.01);
    // The scroll value grows towards the bottom, so turning the wheel back towards the top must
    // make it smaller.
    EXPECT_LT((*Widget(s.Read("wheeled"), "controlsUI/scroll"))["value"].get<double>(),
              (*Widget(slid, "controlsUI/scroll"))["value"].get<double>());
    const json asked = s.Read("asked");
    EXPECT_EQ((*Widget(asked, "mainMenuUI/mode.Arcade"))["interactable"], false) << "behind the dialog";
    EXPECT_EQ((*Widget(asked, "quitDialog/quitCancelButton"))["interactable"], true);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 9: click-widget: 'mainMenuUI/mode.Arcade' is covered by 'quitDialog'"), std::string::npos) << r.err;
}

TEST(TitleScript, EscOnTheMainMenuAsksBeforeQuittingWithTheKeysOnStay) {
    Scripted s;
    s.Line(1.0, "key Escape");
    s.Dump(1.2, "asked");
    s.Line(1.3, "key Return");  // stays
    s.Dump(1.5, "stayed");
    // Asks the question a second time, now by pad. The focus is on Cancel again, so one step to
    // the right reaches the answer that quits.
    s.Line(1.6, "pad b");
    s.Line(1.8, "pad dpright");
    s.Line(2.0, "pad a");  // quits as the application quits
    // Due after the game has quit, so its file must not exist; that is what the last check looks
    // for.
    s.Dump(3.0, "never");
    const ProcessResult r = s.Run("");
    EXPECT_EQ(r.code, 0) << r.err;
    const json asked = s.Read("asked");
    EXPECT_TRUE(Widget(asked, "quitDialog"));
    EXPECT_EQ(asked["focus"], "quitDialog/quitCancelButton");
    EXPECT_FALSE(Widget(s.Read("stayed"), "quitDialog"));
    EXPECT_FALSE(std::filesystem::exists(s.File("never"))) << "the game quit at the pad's answer";
}

TEST(TitleScript, ASaveThatFailsShowsANoticeOnTheTitle) {
    Scripted s;
    // A directory stands where the profile's file belongs, so the file cannot be written there and
    // the save fails.
    std::filesystem::create_directories(s.dataDir() + "/profile.kestrelsav");
    s.Line(1.0, "click-widget mainMenuUI/optionsButton");
    s.Dump(1.1, "before");
    s.Line(1.2, "click-widget optionsUI/MphToggle");  // a changed option is saved at once
    s.Dump(1.4, "after");
    s.Line(1.5, "quit");
    const ProcessResult r = s.Run("");
    // A failed save shows in the exit code as well, even though the script itself ran to its quit.
    EXPECT_EQ(r.code, 1) << r.err;
    // The directory is in place from the start, so this shows that the notice comes from the
    // failed save and not from start-up.
    EXPECT_FALSE(Widget(s.Read("before"), "noticePanel"));
    const std::string notice = TextOf(s.Read("after"), "noticePanel/noticeText");
    EXPECT_TRUE(notice.starts_with("Not saved: ") && notice.find("profile.kestrelsav") != std::string::npos) << notice;
}

}  // namespace
}  // namespace Kestrel::App
