// The local social platform's pages on the real title: the first tap on leaderboards or
// achievements asks for a name and opens nothing; once signed in they show this profile's best
// five with ranks, results and dates, and the achievements the profile has earned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/local_social_platform.h"
#include "platform/ui/input_field.h"
#include "ui/achievements.h"
#include "ui/time_formatter.h"
#include "../support/title_fixture.h"

namespace Kestrel {
namespace {

// Walks the social pages from the title's menu, then checks the achievement rules on bare
// profiles. Without a signed-in player, a leaderboards or achievements button leads to signInUI,
// and signing in only returns to the menu; the tests therefore click the same button twice around
// SignIn. What the pages show is compared with the fixture's profile, which is filled before the
// page is opened.
class SocialScreens : public Testing::TitleFixture {
protected:
    std::string PlayerFile() const { return rt.persistentDataPath + "/player.json"; }
    // Expects signInUI to be open already. A failed ASSERT leaves only this helper, not the
    // calling test, which goes on with its own checks.
    void SignIn(const std::string& name) {
        ASSERT_TRUE(Click("signInUI/playerNameField"));
        ui.TextInput(name);
        Frames();
        ASSERT_TRUE(Click("signInUI/signInButton"));
    }
};

TEST_F(SocialScreens, TheFirstTapAsksForANameAndOnlyTheNextOpensTheScreen) {
    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    ASSERT_TRUE(Shown("signInUI")) << "not signed in: the platform asks first";
    EXPECT_FALSE(Shown("leaderboardUI"));
    // A name too long, or with a tab in it, is refused and keeps the page.
    for (const char* bad : {"abcdefghijklmnopqrstuvwxyz", "a\tb"}) {
        // Puts the text straight into the field, so the refusal has to come from the sign-in
        // button's check and not from limits on typing. The first name has 26 letters, two over
        // the limit.
        ui.FindWidget("signInUI/playerNameField")->GetComponent<Engine::InputField>()->set_text(bad);
        ASSERT_TRUE(Click("signInUI/signInButton"));
        EXPECT_TRUE(Shown("signInUI")) << bad;
        EXPECT_NE(TextOf("signInUI/signInMessage").find("1 to 24"), std::string::npos) << bad;
    }
    // A refused name must not leave a player file behind.
    EXPECT_FALSE(std::filesystem::exists(PlayerFile()));
    // SignIn types into the field, so the refused text is cleared first.
    ui.FindWidget("signInUI/playerNameField")->GetComponent<Engine::InputField>()->set_text("");
    SignIn("  Robin ");
    EXPECT_TRUE(Shown("mainMenuUI")) << "signed in, the menu comes back and nothing opens yet";
    std::ifstream file(PlayerFile());
    // Compares the whole file, so the spaces around the typed name must be gone and nothing else
    // may be stored.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), R"({"playerName":"Robin"})");

    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    EXPECT_TRUE(Shown("leaderboardUI"));
    EXPECT_EQ(TextOf("leaderboardUI/leaderboardPlayer"), "Best five of each mode for Robin");
}

TEST_F(SocialScreens, WithAPadAloneTheEmptyFieldSignsInWithTheNameItShows) {
    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    // Focus and submit alone, with no text entered, as a player without a keyboard would do it.
    ui.SetFocus(ui.FindWidget("signInUI/signInButton")->GetComponent<Engine::Selectable>());
    Submit();
    EXPECT_TRUE(Shown("mainMenuUI"));
    EXPECT_EQ(Engine::SocialPlatform::Of(rt)->userName(), "Driver");
}

TEST_F(SocialScreens, CancellingTheNameChangesNothing) {
    ASSERT_TRUE(Click("mainMenuUI/achievementsButton"));
    ASSERT_TRUE(Shown("signInUI"));
    Back();
    EXPECT_TRUE(Shown("mainMenuUI"));
    EXPECT_FALSE(Engine::SocialPlatform::Of(rt)->authenticated());
    // Cancelling is not remembered as an answer: the next tap asks again.
    ASSERT_TRUE(Click("mainMenuUI/achievementsButton"));
    EXPECT_TRUE(Shown("signInUI")) << "the buttons stay usable";
}

TEST_F(SocialScreens, TheLeaderboardsShowTheBestFiveOfEachModeWithRanksResultsAndDates) {
    Json::JsonSaveData& p = profile();
    // Six results, out of order, for five rows: they must come out from 600 down to 200, with 100
    // dropped.
    for (float d : {100, 600, 200, 500, 300, 400}) p.AddRecord(GameMode::Arcade, d);
    p.AddRecord(GameMode::Run5km, 125.5f);
    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    SignIn("Robin");
    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    const std::string arcade = "leaderboardUI/scroll/content/Arcade/";
    const char* ranks[] = {"1st", "2nd", "3rd", "4th", "5th"};
    const char* values[] = {"600.0 m", "500.0 m", "400.0 m", "300.0 m", "200.0 m"};
    for (int i = 0; i < 5; ++i) {
        const std::string row = arcade + "row" + std::to_string(i) + "/";
        EXPECT_EQ(TextOf(row + "rank"), ranks[i]);
        EXPECT_EQ(TextOf(row + "value"), values[i]);
        // The date is set when the record is added, so it is read back from the profile. This
        // relies on arcadeRecords being in ranked order, row i showing record i.
        EXPECT_EQ(TextOf(row + "date"), p.arcadeRecords[static_cast<std::size_t>(i)].dateTime);
    }
    EXPECT_FALSE(Shown(arcade + "noData"));
    EXPECT_EQ(TextOf("leaderboardUI/scroll/content/Run5km/row0/value"), TimeFormatter::Format(125.5f));
    // One record fills row0 and creates no empty rows after it; a mode without records shows
    // noData instead.
    EXPECT_FALSE(Shown("leaderboardUI/scroll/content/Run5km/row1"));
    EXPECT_TRUE(Shown("leaderboardUI/scroll/content/Run30km/noData"));
    ASSERT_TRUE(Click("leaderboardUI/backButton"));
    EXPECT_TRUE(Shown("mainMenuUI"));
}

TEST_F(SocialScreens, TheAchievementsFollowTheProfile) {
    // 150000 m passes both the 1 km and the 100 km marks, and the 10 km record below adds the
    // third achievement.
    profile().mileage = 150000;
    profile().AddRecord(GameMode::Run10km, 300);
    ASSERT_TRUE(Click("mainMenuUI/achievementsButton"));
    SignIn("Robin");
    ASSERT_TRUE(Click("mainMenuUI/achievementsButton"));
    const std::vector<Achievement> list = Achievements(profile());
    ASSERT_GE(list.size(), 12u);
    int unlocked = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string row = "achievementUI/scroll/content/achievement" + std::to_string(i) + "/";
        EXPECT_EQ(TextOf(row + "title"), list[i].title);
        EXPECT_EQ(TextOf(row + "state"), list[i].unlocked ? "Unlocked" : "Locked");
        // A bool adds as 0 or 1, so this counts the unlocked ones for the summary line.
        unlocked += list[i].unlocked;
    }
    EXPECT_EQ(unlocked, 3) << "1 km, 100 km and the 10 km finish";
    EXPECT_EQ(TextOf("achievementUI/achievementSummary"), "3 of " + std::to_string(list.size()) + " unlocked");
}

TEST(Achievements, EachIsWorkedOutFromTheProfileAlone) {
    Json::JsonSaveData p;
    // Works the list out again on each call, so changes to p count at once. An unknown title is
    // reported as a failure; merely returning false would let a misspelt name pass the
    // EXPECT_FALSE checks.
    auto unlocked = [&](const std::string& title) {
        for (const Achievement& a : Achievements(p))
            if (a.title == title) return a.unlocked;
        ADD_FAILURE() << "no achievement " << title;
        return false;
    };
    for (const Achievement& a : Achievements(p)) EXPECT_FALSE(a.unlocked) << a.title << " on a new profile";
    // Just under the mark, then exactly on it: reaching 1000 m is enough.
    p.mileage = 999.99;
    EXPECT_FALSE(unlocked("First Kilometre"));
    p.mileage = 1000;
    EXPECT_TRUE(unlocked("First Kilometre"));
    // Thresholds, with lists kept as a file stored them (not sorted).
    p.arcadeRecords = {Json::ArcadeRecord(9000, {}), Json::ArcadeRecord(10000, {})};
    EXPECT_TRUE(unlocked("Arcade Debut"));
    // The 10000 stands second, behind 9000, so looking only at the first record would miss it.
    EXPECT_TRUE(unlocked("Arcade Ace"));
    p.run5kmRecords = {Json::RunDistanceRecord(120.0f, {})};
    EXPECT_TRUE(unlocked("5 km Finisher"));
    EXPECT_FALSE(unlocked("Time Attack")) << "under two minutes, not at two minutes";
    // Added behind the slower 120 s run, so again the whole list has to be searched.
    p.run5kmRecords.push_back(Json::RunDistanceRecord(119.9f, {}));
    EXPECT_TRUE(unlocked("Time Attack"));
    // Only the arcade and 5 km lists have entries so far. The five lists filled below complete the
    // set, and a value of 1 is enough there because having a record is what counts.
    EXPECT_FALSE(unlocked("Grand Tour"));
    p.runFor1MinutesRecords = {Json::RunForRecord(3000, {})};
    p.runFor3MinutesRecords = {Json::RunForRecord(1, {})};
    p.runFor5MinutesRecords = {Json::RunForRecord(1, {})};
    p.run10kmRecords = {Json::RunDistanceRecord(1, {})};
    p.run30kmRecords = {Json::RunDistanceRecord(1, {})};
    EXPECT_TRUE(unlocked("Flat Out"));
    EXPECT_TRUE(unlocked("Grand Tour"));
}

}  // namespace
}  // namespace Kestrel
