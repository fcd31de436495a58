// The stand-in social platform: signed in means a readable name file; the name page answers a
// sign-in request; a damaged file reads as nobody signed in.
#include "platform/runtime/local_social_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../support/temp_dir.h"

namespace Kestrel::Engine {
namespace {

TEST(LocalSocialPlatform, NamesAreTrimmedValidUtf8OfOneToTwentyFourLetters) {
    // The limit counts letters, not bytes: the alphabet up to x is 24 and passes, up to y is 25
    // and fails, while the Greek row takes two bytes a letter and still passes. The three byte
    // rows are malformed UTF-8: a lead byte with nothing after it, an overlong form of a slash,
    // and an encoded surrogate.
    const struct {
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {
        {"Robin", "Robin"},   {"  Robin  ", "Robin"}, {"Zoë Ångström", "Zoë Ångström"},
        {"", nullptr},        {"    ", nullptr},      {"a\tb", nullptr},
        {"\xC3", nullptr},    {"\xC0\xAF", nullptr},  {"\xED\xA0\x80", nullptr},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"}, {"abcdefghijklmnopqrstuvwxy", nullptr},
        {"ααααααααααααααααααααααα", "ααααααααααααααααααααααα"},
    };
    for (const auto& c : cases) {
        const auto name = LocalSocialPlatform::CleanName(c.typed);
        if (c.stored) EXPECT_EQ(name, std::optional<std::string>(c.stored)) << c.typed;
        else EXPECT_FALSE(name) << c.typed;
    }
}

TEST(LocalSocialPlatform, SigningInAsksTheNamePageAndKeepsTheNameForTheNextRun) {
    Testing::TempDir dir;
    {
        // The inner block destroys this object before another is made on the same directory, so
        // the name found later must have come from the file.
        LocalSocialPlatform social(dir.str());
        EXPECT_FALSE(social.authenticated());
        int asked = 0;
        std::vector<bool> results;
        social.Authenticate([&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(results, std::vector<bool>{false}) << "no name page: no sign-in";
        social.screens.askName = [&] { ++asked; };
        // This request opens the page and waits. The next one answers it with false and takes its
        // place, so three calls have given two results and one is still open.
        social.Authenticate([&](bool ok) { results.push_back(ok); });
        social.Authenticate([&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(results, (std::vector<bool>{false, false})) << "a newer request answers the waiting one";
        // A refused name returns a message and keeps the request waiting, so the player can try
        // again; only an accepted name answers it.
        EXPECT_FALSE(social.SubmitName(" ").empty());
        EXPECT_TRUE(social.signInPending());
        EXPECT_EQ(social.SubmitName("Robin"), "");
        EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
        EXPECT_TRUE(social.authenticated());
        social.Authenticate([&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(results.back(), true);
        EXPECT_EQ(asked, 2) << "signed in: nothing is asked";
    }
    LocalSocialPlatform again(dir.str());
    EXPECT_TRUE(again.authenticated());
    EXPECT_EQ(again.userName(), "Robin");
}

TEST(LocalSocialPlatform, ADamagedNameFileReadsAsNobodySignedIn) {
    // In turn: an empty file, text that is not JSON, a name of the wrong type, an empty name, a
    // missing member, and an array where an object belongs.
    const char* damaged[] = {"", "Robin", "{\"playerName\":42}", "{\"playerName\":\"\"}", "{\"name\":\"Robin\"}", "[\"Robin\"]"};
    for (const char* text : damaged) {
        Testing::TempDir dir;
        std::ofstream(dir.str() + "/player.json") << text;
        LocalSocialPlatform social(dir.str());
        EXPECT_FALSE(social.authenticated()) << text;
        EXPECT_NE(social.readProblem().find("player.json"), std::string::npos) << text;
    }
    Testing::TempDir dir;
    std::filesystem::create_directory(dir.str() + "/player.json");
    LocalSocialPlatform social(dir.str());
    EXPECT_FALSE(social.authenticated());
    // A page must be set, or Authenticate would answer no at once and leave no request for
    // SubmitName to complete.
    social.screens.askName = [] {};
    social.Authenticate(nullptr);
    EXPECT_NE(social.SubmitName("Robin"), "") << "a directory in the file's place: the name cannot be kept";
    EXPECT_FALSE(social.authenticated());
}

TEST(LocalSocialPlatform, TheScreensOpenOnlyForASignedInPlayer) {
    LocalSocialPlatform social("");
    int boards = 0, achievements = 0;
    // The order is the name page, the leaderboard, the achievements.
    social.screens = {[] {}, [&] { ++boards; }, [&] { ++achievements; }};
    // A call while signed out is dropped, not kept for later: after signing in, one more call
    // brings the count to 1, not 2.
    social.ShowLeaderboardUI();
    EXPECT_EQ(boards, 0);
    social.Authenticate(nullptr);
    EXPECT_EQ(social.SubmitName("Robin"), "") << "without a data directory the name lasts for the run";
    social.ShowLeaderboardUI();
    social.ShowAchievementsUI();
    EXPECT_EQ(boards, 1);
    EXPECT_EQ(achievements, 1);
}

}  // namespace
}  // namespace Kestrel::Engine
