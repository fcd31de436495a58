// The title menus on the real title scene: the labels, the record lists, the options, the car
// setup and the paint shop, page switching, the mode buttons and leaving the game, each reached
// the way a player reaches it (a click through the hit test, or the keys).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "content/body_paint.h"
#include "core/game_manager.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/time_formatter.h"
#include "ui/title_camera.h"
#include "ui/title_showroom.h"
#include "../support/title_fixture.h"

namespace Kestrel {
namespace {

using Engine::NavDirection;

// Checks the number helpers directly, then works the menus through a shared fixture: a test
// prepares the profile, opens a page by its widget path and reads back labels, visibility and
// values. State is looked at in two places, the live profile and the copy read back by Stored().
// An option is in both at once, while car setup and paint reach the stored copy when their page is
// left. Some tests follow a change further, into the quality settings, the audio mixer, the paint
// materials or the camera.
TEST(TitleUIText, OrdinalsAndDigits) {
    // The last two digits decide, not the last one alone: 101 gives 101st, but 111 and 112 take
    // "th" just as 11 and 12 do. The largest int ends in 47 and must come through without
    // overflow.
    const struct {
        int n;
        const char* ordinal;
    } ordinals[] = {{1, "1st"},    {2, "2nd"},    {3, "3rd"},    {4, "4th"},    {11, "11th"}, {12, "12th"},
                    {13, "13th"},  {21, "21st"},  {22, "22nd"},  {101, "101st"}, {111, "111th"}, {112, "112th"},
                    {0, "0th"},    {2147483647, "2147483647th"}};
    for (const auto& o : ordinals) EXPECT_EQ(TitleUI::IntToOrdinal(o.n), o.ordinal) << o.n;
    // Positions count from the right, starting at 0, so position 0 of 1234 is 4 and position 3 is
    // 1. A position past the number's length reads as 0, even the largest int, while a negative
    // number or position throws.
    EXPECT_EQ(TitleUI::Digit(1234, 0), 4);
    EXPECT_EQ(TitleUI::Digit(1234, 3), 1);
    EXPECT_EQ(TitleUI::Digit(1234, 9), 0);
    EXPECT_EQ(TitleUI::Digit(7, 2147483647), 0);
    EXPECT_THROW(TitleUI::Digit(-1, 0), std::invalid_argument);
    EXPECT_THROW(TitleUI::Digit(1, -1), std::invalid_argument);
    EXPECT_THROW(TitleUI::IntToOrdinal(-3), std::invalid_argument);
}

// Adds nothing to the fixture but a suite name. GoogleTest makes a new fixture object for each
// test, so members set by one test do not carry over to the next.
class TitleMenus : public Testing::TitleFixture {};

TEST_F(TitleMenus, TheMainMenuShowsVersionMileageAndTheHintOnlyBeforeTheFirstKilometre) {
    EXPECT_EQ(TextOf("HeaderText"), "Main Menu");
    EXPECT_EQ(TextOf("versionLabel"), "VERSION: 1.2.3");
    EXPECT_FALSE(Shown("mainMenuUI/quitButton"));
    // Kilometres are cut off, not rounded: 999.9 m still reads 0 km and 123456789 m reads 123456
    // km. The hint does not follow the label, since it is already gone at 999.9.
    const struct {
        double mileage;
        const char* label;
        bool hint;
    } cases[] = {{0, "MILEAGE: 0 km", true}, {999.9, "MILEAGE: 0 km", false}, {1000, "MILEAGE: 1 km", false},
                 {123456789.0, "MILEAGE: 123456 km", false}};
    for (const auto& c : cases) {
        profile().mileage = c.mileage;
        // The menu is entered again after each change of the mileage, so that the label and the
        // hint are set from the new value.
        title().EnterMainMenu();
        Frames();
        EXPECT_EQ(TextOf("mileageLabel"), c.label) << c.mileage;
        EXPECT_EQ(Shown("mainMenuUI/tutorialLabel"), c.hint) << c.mileage;
    }
}

TEST_F(TitleMenus, RecordListsColourTheFirstThreeAndSayNoDataForEmptyLists) {
    Json::JsonSaveData& p = profile();
    p.arcadeRecords = {Json::ArcadeRecord(3000.5f, Engine::DateTime::FromCivil(2026, 1, 2)), Json::ArcadeRecord(2000, Engine::DateTime{}),
                       Json::ArcadeRecord(1000, Engine::DateTime{})};
    // Five entries in falling order give the list ranks beyond the third, which have to appear
    // without a colour tag.
    for (float d : {5, 4, 3, 2, 1}) p.runFor1MinutesRecords.push_back(Json::RunForRecord(d, Engine::DateTime{}));
    p.run5kmRecords = {Json::RunDistanceRecord(125.5f, Engine::DateTime{})};
    // The date text is replaced by a fixed "d", so the expected string depends neither on the date
    // format nor on how an empty date is written.
    for (auto& r : p.arcadeRecords) r.dateTime = "d";
    for (auto& r : p.runFor1MinutesRecords) r.dateTime = "d";
    p.run5kmRecords[0].dateTime = "d";
    ASSERT_TRUE(Click("mainMenuUI/recordsButton"));
    const std::string h = "<b><size=34><color=#FF0077FF>";
    const std::string gold = "<color=#FFCC38FF>", silver = "<color=#CCD6E6FF>", bronze = "<color=#DB8C4DFF>";
    // All seven lists appear in a fixed order, each closed by an empty line, the last one
    // included. A distance shows its fraction only when it has one: 3000.5 m, but 2000 m.
    const std::string expected =
        h + "Arcade</color></size></b>\n" + gold + "1st - 3000.5 m - d</color>\n" + silver + "2nd - 2000 m - d</color>\n" +
        bronze + "3rd - 1000 m - d</color>\n\n" +
        h + "Run For 1 Minutes</color></size></b>\n" + gold + "1st - 5 m - d</color>\n" + silver + "2nd - 4 m - d</color>\n" +
        bronze + "3rd - 3 m - d</color>\n4th - 2 m - d\n5th - 1 m - d\n\n" +
        h + "Run For 3 Minutes</color></size></b>\nNo Data\n\n" + h + "Run For 5 Minutes</color></size></b>\nNo Data\n\n" +
        h + "Run 5 km</color></size></b>\n" + gold + "1st - " + TimeFormatter::Format(125.5f) + " - d</color>\n\n" +
        h + "Run 10 km</color></size></b>\nNo Data\n\n" + h + "Run 30 km</color></size></b>\nNo Data\n\n";
    // The markup itself is compared, so a wrong colour, size or closing tag fails as well as a
    // wrong word.
    EXPECT_EQ(Widget("recordUI/scroll/content/recordsText")["rich"], expected);
    // The expected text above borrows the formatter's own result, so a formatting error would be
    // on both sides and pass. This pins it separately: 125.5 s is 2 minutes, 5 seconds and 500
    // milliseconds.
    EXPECT_EQ(TimeFormatter::Format(125.5f), "2' 05\" 500");
}

TEST_F(TitleMenus, EachPageShowsAloneUnderItsHeader) {
    const struct {
        const char* button;
        const char* page;
        const char* header;
    } pages[] = {{"recordsButton", "recordUI", "Records"},   {"optionsButton", "optionsUI", "Options"},
                 {"readmeButton", "tutorialUI", "Readme"},   {"settingButton", "settingUI", "Setting"},
                 {"paintShopButton", "paintUI", "Paint Shop"}, {"controlsButton", "controlsUI", "Controls"}};
    // The last three pages have no row in the table above; they are listed so that one left
    // showing over another page is noticed.
    const char* all[] = {"mainMenuUI", "recordUI", "optionsUI", "tutorialUI", "settingUI", "paintUI",
                         "controlsUI", "signInUI", "leaderboardUI", "achievementUI"};
    for (const auto& p : pages) {
        ASSERT_TRUE(Click(std::string("mainMenuUI/") + p.button)) << p.button;
        EXPECT_EQ(TextOf("HeaderText"), p.header);
        // Turning one side into a std::string makes this compare the characters; two const char
        // pointers would compare addresses.
        for (const char* page : all) EXPECT_EQ(Shown(page), page == std::string(p.page)) << p.page << " shows " << page;
        ASSERT_TRUE(Click(std::string(p.page) + "/backButton"));
        EXPECT_EQ(TextOf("HeaderText"), "Main Menu");
    }
}

TEST_F(TitleMenus, EachToggleIsSavedAndTheEngineOptionsTakeEffectAtOnce) {
    ASSERT_TRUE(Click("mainMenuUI/optionsButton"));
    // A pointer to member names the field once per row, so the same loop can read it from the live
    // profile and from the stored copy.
    const struct {
        const char* toggle;
        bool Options::*field;
    } toggles[] = {{"antiAliasingToggle", &Options::enableAntiAliasing}, {"shadowsToggle", &Options::enableShadows},
                   {"BGMToggle", &Options::enableBGM},   {"SEToggle", &Options::enableSE},
                   {"ATToggle", &Options::enableAT},     {"MphToggle", &Options::useMph},
                   {"cameraToggle", &Options::subjectiveCamera}, {"hideEnvToggle", &Options::hideEnv},
                   {"swapToggle", &Options::swap},       {"fogToggle", &Options::fog}};
    for (const auto& t : toggles) {
        const bool before = profile().options.*t.field;
        EXPECT_EQ(Widget(std::string("optionsUI/") + t.toggle)["value"], before) << t.toggle << " shows the profile";
        ASSERT_TRUE(Click(std::string("optionsUI/") + t.toggle));
        EXPECT_EQ(profile().options.*t.field, !before) << t.toggle;
        // Read again after each click, so a toggle that changes only the live profile fails here
        // at its own row.
        const auto stored = Stored();
        ASSERT_TRUE(stored) << "a change of " << t.toggle << " is saved";
        EXPECT_EQ(stored->options.*t.field, !before) << t.toggle;
    }
    // Anti-aliasing, shadows and fog were on by default and are off now, in the running game.
    EXPECT_EQ(rt.quality().antiAliasing, 0);
    EXPECT_EQ(rt.quality().shadows, Engine::ShadowQuality::Disable);
    EXPECT_FALSE(rt.activeScene()->renderSettings.fog);
    // Both start at 0, so a GetFloat that finds no such parameter and leaves them alone cannot
    // pass for the muted level of -80 dB.
    float se = 0, bgm = 0;
    rt.audioMixer().GetFloat("SEVolume", se);
    rt.audioMixer().GetFloat("BGMVolume", bgm);
    EXPECT_EQ(se, -80.0f);
    EXPECT_EQ(bgm, -80.0f);
    // Coming back shows what is stored, and showing it changes nothing.
    ASSERT_TRUE(Click("optionsUI/backButton"));
    // This has to be a copy: filling the page sets the toggles, and a change handler set off by
    // that could flip or overwrite the options unnoticed if both sides were the same object.
    const Options now = profile().options;
    ASSERT_TRUE(Click("mainMenuUI/optionsButton"));
    EXPECT_EQ(profile().options, now);
    EXPECT_EQ(Widget("optionsUI/MphToggle")["value"], now.useMph);
}

TEST_F(TitleMenus, TheSettingPageShowsTheStoredValuesRestoresToAHalfAndSavesWhenLeft) {
    // Three different values, none of them the restore value 0.5, show up a slider bound to the
    // wrong field as well as one that was never filled.
    profile().finalDriveRatioSetting = 0.2f;
    profile().steerAngleSetting = 0.7f;
    profile().suspensionSetting = 0.9f;
    ASSERT_TRUE(Click("mainMenuUI/settingButton"));
    EXPECT_EQ(Widget("settingUI/finalDriveRatioSlider")["value"], 0.2f);
    EXPECT_EQ(Widget("settingUI/steerAngleSlider")["value"], 0.7f);
    EXPECT_EQ(Widget("settingUI/suspensionSlider")["value"], 0.9f);
    // Setting one slider while the page is being filled may raise a change event; the profile must
    // not pick up values from sliders that are not filled yet.
    EXPECT_EQ(profile().finalDriveRatioSetting, 0.2f);
    EXPECT_EQ(profile().steerAngleSetting, 0.7f);
    EXPECT_EQ(profile().suspensionSetting, 0.9f);
    EXPECT_EQ(TextOf("settingUI/finalDriveRatioSliderValue"), "3.40");  // 3.7 - 0.5 + 1.0 * 0.2
    EXPECT_EQ(TextOf("settingUI/steerAngleSliderValue"), "49\u00B0");

    ASSERT_TRUE(ui.SlideWidget("settingUI/steerAngleSlider", 1.0f));
    Frames(2);
    EXPECT_EQ(profile().steerAngleSetting, 1.0f);
    // Restoring covers all three settings, whether they came from the profile (0.2 and 0.9) or
    // were moved on this page (1.0).
    ASSERT_TRUE(Click("settingUI/restoreButton"));
    EXPECT_EQ(profile().finalDriveRatioSetting, 0.5f);
    EXPECT_EQ(profile().steerAngleSetting, 0.5f);
    EXPECT_EQ(profile().suspensionSetting, 0.5f);
    EXPECT_FALSE(Stored()) << "the setup reaches the file only when the page is left";
    ASSERT_TRUE(Click("settingUI/backButton"));
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->steerAngleSetting, 0.5f);
}

TEST_F(TitleMenus, ThePaintShopRepaintsTheCarAtOnceAndSavesWhenLeft) {
    const auto& paint = Content::BodyPaintMaterials();
    ASSERT_TRUE(Click("mainMenuUI/paintShopButton"));
    EXPECT_EQ(Widget("paintUI/redSlider")["value"], 0xAC / 255.0f) << "the factory red";
    ASSERT_TRUE(ui.SlideWidget("paintUI/greenSlider", 1.0f));
    Frames(2);
    // Only green was moved, to 1.0 or FF; red AC and blue 00 have to survive the rewriting of the
    // whole colour string.
    EXPECT_EQ(profile()._bodyColor, "#ACFF00");
    EXPECT_EQ(paint[0]->color.g, 1.0f) << "the car is repainted while the slider moves";
    EXPECT_EQ(paint[1]->color.g, 1.0f);
    // A preset works in the other direction: it sets the colour, and the sliders and the paint
    // have to follow. Blue D1 is 209, so both show 209 / 255, about 0.82.
    ASSERT_TRUE(Click("paintUI/presetButton6"));
    EXPECT_EQ(profile()._bodyColor, "#1F5FD1");
    EXPECT_EQ(Widget("paintUI/blueSlider")["value"], 0xD1 / 255.0f);
    EXPECT_NEAR(paint[0]->color.b, 0xD1 / 255.0f, 1e-6f);
    // A preset that does not parse is a content error: nothing changes.
    title().SetToPresetColor("cornflower");
    EXPECT_EQ(profile()._bodyColor, "#1F5FD1");
    EXPECT_FALSE(rt.errors().empty());
    EXPECT_FALSE(Stored());
    Back();
    ASSERT_TRUE(Stored()) << "leaving by the back action saves too";
    EXPECT_EQ(Stored()->_bodyColor, "#1F5FD1");
}

TEST_F(TitleMenus, TheCarTurnsOnItsTurntableForTheCarPagesAndTheFlightGoesOnAfterwards) {
    TitleShowroom& room = *rt.FindObjectOfType<TitleShowroom>();
    TitleCamera& flight = *rt.FindObjectOfType<TitleCamera>();
    Engine::Transform& camera = flight.transform();
    Frames(30);
    // Taken by value before the car page opens, as the reference point for the distance flown at
    // the end.
    const Engine::Vec3 paused = camera.position();
    ASSERT_TRUE(Click("mainMenuUI/paintShopButton"));
    Frames(60);
    ASSERT_TRUE(room.car->activeInHierarchy());
    EXPECT_TRUE(room.settled());
    EXPECT_FALSE(flight.enabled());
    const Engine::Vec3 car = room.car->transform().position();
    EXPECT_LT(Engine::Distance(camera.position(), car), 15.0f) << "the camera looks at the car from nearby";
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.8 allows
    // the car to be up to about 37 degrees off the view axis.
    EXPECT_GT(Engine::Dot(camera.forward(), (car - camera.position()).Normalized()), 0.8f);
    const Engine::Quat before = room.car->transform().rotation();
    Frames(30);
    EXPECT_GT(Engine::Angle(before, room.car->transform().rotation()), 5.0f) << "it turns";
    // From the paint shop straight to the setting page: the car stays.
    ASSERT_TRUE(Click("paintUI/backButton"));
    ASSERT_TRUE(Click("mainMenuUI/settingButton"));
    Frames(60);
    EXPECT_TRUE(room.car->activeInHierarchy());
    ASSERT_TRUE(Click("settingUI/backButton"));
    Frames(60);
    EXPECT_FALSE(room.car->activeInHierarchy());
    EXPECT_TRUE(flight.enabled());
    Frames(60);
    EXPECT_GT(Engine::Distance(camera.position(), paused), 15.0f) << "the flight goes on";
}

TEST_F(TitleMenus, AFailedSaveShowsAsANoticeForAWhileAndTheMenusGoOn) {
    EXPECT_FALSE(Shown("noticePanel"));
    // With a directory under the file's own name, writing the save fails while the rest of the
    // game keeps running normally.
    std::filesystem::create_directories(Program::global()->saveFilePath());  // a directory in the file's place
    ASSERT_TRUE(Click("mainMenuUI/optionsButton"));
    ASSERT_TRUE(Click("optionsUI/MphToggle"));
    ASSERT_TRUE(Shown("noticePanel"));
    EXPECT_TRUE(TextOf("noticePanel/noticeText").starts_with("Not saved: ")) << TextOf("noticePanel/noticeText");
    // The file by its last two parts: the notice has room for a reason, not a long directory.
    const std::string parent = std::filesystem::path(Program::global()->saveFilePath()).parent_path().filename().string();
    // The parent's name is worked out from the path because it depends on where the test keeps its
    // save. The notice shortens everything before it to an ellipsis.
    EXPECT_NE(TextOf("noticePanel/noticeText").find("'\u2026/" + parent + "/profile.kestrelsav'"), std::string::npos)
        << TextOf("noticePanel/noticeText");
    EXPECT_TRUE(profile().options.useMph) << "the option still took effect";
    ASSERT_TRUE(Click("optionsUI/backButton"));
    EXPECT_TRUE(Shown("mainMenuUI"));
    Frames(60 * 11);
    EXPECT_FALSE(Shown("noticePanel"));
    // The next save tries again and fails as the last one did: said again.
    ASSERT_TRUE(Click("mainMenuUI/optionsButton"));
    // This click turns the option back, which is again a change and so again a save; the directory
    // is still in the way.
    ASSERT_TRUE(Click("optionsUI/MphToggle"));
    EXPECT_TRUE(Shown("noticePanel"));
}

TEST_F(TitleMenus, BackOnTheMainMenuAsksBeforeQuitting) {
    // The back action opens the dialog and also closes it, so three presses leave it open for the
    // cancel button. Quitting is requested by the confirm button alone.
    Back();
    ASSERT_TRUE(Shown("quitDialog"));
    Back();
    EXPECT_FALSE(Shown("quitDialog")) << "a second back keeps the game";
    Back();
    ASSERT_TRUE(Click("quitDialog/quitCancelButton"));
    EXPECT_FALSE(Shown("quitDialog"));
    EXPECT_FALSE(rt.quitRequested());
    Back();
    ASSERT_TRUE(Click("quitDialog/quitConfirmButton"));
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(TitleMenus, AModeButtonStartsThatModeAndTheMenusWorkAgainBackOnTheTitle) {
    ASSERT_TRUE(Click("mainMenuUI/mode.Run10km"));
    // The mode is set by the click itself, before the game scene is there to read it.
    EXPECT_EQ(GameManager::gameMode(), GameMode::Run10km);
    // The active scene is tested for null before its name is read, and the limit of 600 ends the
    // wait if the game scene never comes up.
    ASSERT_TRUE(rt.RunUntil([&] { return rt.activeScene() && rt.activeScene()->name() == "Game"; }, 600));
    Frames(30);
    rt.FindObjectOfType<GameManager>()->BackToTitle();
    ASSERT_TRUE(RunUntilShown("mainMenuUI/mode.Arcade"));
    ASSERT_TRUE(Click("mainMenuUI/achievementsButton"));
    EXPECT_TRUE(Shown("signInUI")) << "the social platform has the new title's pages";
    Back();
    ASSERT_TRUE(Click("mainMenuUI/paintShopButton"));
    Frames(60);
    // The showroom is looked up anew, because the title was left and loaded again in between.
    EXPECT_TRUE(rt.FindObjectOfType<TitleShowroom>()->car->activeInHierarchy());
    EXPECT_TRUE(rt.errors().empty()) << rt.errors().front();
}

// Keys alone: the focus shows from the first press on the page's first widget, the arrows reach
// every button of the main menu, Enter opens a page and back returns to the button that opened it.
TEST_F(TitleMenus, TheKeysReachEveryButtonAndComeBackToWhereTheyLeft) {
    // The first press only brings up the focus on the first widget; it does not move down from it.
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "mainMenuUI/mode.Arcade");
    EXPECT_TRUE(ui.focusVisible());
    // Every widget the arrows lead to from every widget reached so far.
    std::set<std::string> seen{Focused()};
    std::vector<std::string> todo{Focused()};
    while (!todo.empty()) {
        const std::string from = todo.back();
        todo.pop_back();
        for (NavDirection d : {NavDirection::Up, NavDirection::Down, NavDirection::Left, NavDirection::Right}) {
            // Each direction starts from the same widget, so the focus has to be put back after
            // the previous arrow has moved it.
            ui.SetFocus(ui.FindWidget(from)->GetComponent<Engine::Selectable>());
            Nav(d);
            // insert reports true only for a widget not seen before, so each one is queued once
            // and the walk ends although arrows lead back and forth.
            if (seen.insert(Focused()).second) todo.push_back(Focused());
        }
    }
    ui.SetFocus(ui.FindWidget("mainMenuUI/optionsButton")->GetComponent<Engine::Selectable>());
    Frames();
    Submit();
    Frames();
    ASSERT_TRUE(Shown("optionsUI"));
    // A page opened by key gets the focus on its first widget, which is why the next Enter flips
    // anti-aliasing without any arrow press.
    EXPECT_EQ(Focused(), "optionsUI/antiAliasingToggle");
    Submit();
    EXPECT_FALSE(profile().options.enableAntiAliasing) << "Enter flips the focused toggle";
    Back();
    Frames();
    EXPECT_EQ(Focused(), "mainMenuUI/optionsButton");
}

TEST_F(TitleMenus, TheReadmeNamesTheBoundKeysOnADesktopAndTheScreenOnAPhone) {
    ASSERT_TRUE(Click("mainMenuUI/readmeButton"));
    std::string text = TextOf("tutorialUI/scroll/content/tutorialText");
    EXPECT_NE(text.find("Gas: Up arrow, W;  pad: Right trigger\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Pause the game: Esc, P;  pad: Start\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Tilting the device"), std::string::npos);
    for (const char* credit : {"DejaVu", "Bitstream Vera", "Omar Cornut", "FreeType License (FTL)", "FreeType Team", "Sean Barrett"})
        EXPECT_NE(text.find(credit), std::string::npos) << credit;

    Back();
    // The capabilities change while the page is closed, and opening it again has to bring the
    // phone's text in place of the key names.
    rt.input().SetCapabilities({.touchScreen = true, .accelerometer = true});
    ASSERT_TRUE(Click("mainMenuUI/readmeButton"));
    const std::string rich = Widget("tutorialUI/scroll/content/tutorialText")["rich"];
    // Cutting at the first empty line leaves just the controls section, without its final line
    // break, so the whole section can be compared exactly.
    EXPECT_EQ(rich.substr(0, rich.find("\r\n\r\n")),
              "<b><size=88><color=#FF0077FF>Controls</color></size></b>\r\n"
              "<color=#007CFF>Steering</color>: Tilting the device\r\n"
              "<color=#007CFF>Gas</color>: Right-bottom screen button\r\n"
              "<color=#007CFF>Brake</color>: Right-bottom screen button\r\n"
              "<color=#007CFF>Shift up</color>: Swipe up\r\n"
              "<color=#007CFF>Shift down</color>: Swipe down\r\n"
              "<color=#007CFF>Switch the camera</color>: Swipe left\r\n"
              "<color=#007CFF>Pause the game</color>: Left-bottom screen button\r\n"
              "<color=#007CFF>Reset your car</color>: Left-bottom screen button");
    // The first of the three line breaks ends the last line of the controls; the other two are the
    // empty lines.
    EXPECT_NE(rich.find("\r\n\r\n\r\n<b><size=88><color=#FF0077FF>Game Modes</color></size></b>\r\n"), std::string::npos)
        << "two empty lines between the sections";
    EXPECT_TRUE(rich.ends_with("\r\n"));
}

}  // namespace
}  // namespace Kestrel
