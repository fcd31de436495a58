// The screens of the local social platform, as pages of the title menus: the name page that signs
// a player in, the leaderboards (this profile's best five of each mode with rank, result and date)
// and the achievements (each locked or unlocked, with what it takes). It hands the platform its
// screens when it starts and takes them back when it goes, so a platform that outlives the title
// scene never shows a page that is gone. Each page is left with its back button (or the back
// action) for the main menu; leaving the name page cancels the sign-in. An empty name field signs
// in with the default name its placeholder shows, so that the page works with a pad alone.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/game_mode.h"
#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class Image;
class InputField;
class Text;
}  // namespace Kestrel::Engine

namespace Kestrel {

class TitleUI;

class SocialPages : public Engine::Component {
public:
    static constexpr std::size_t kRows = 5;  // the best five a record list keeps

    struct LeaderboardRow {
        Engine::Ref<Engine::GameObject> row;
        Engine::Ref<Engine::Text> rank, value, date;
    };
    struct LeaderboardSection {
        GameMode mode = GameMode::Arcade;
        std::array<LeaderboardRow, kRows> rows;
        Engine::Ref<Engine::GameObject> noData;
    };
    struct AchievementRow {
        Engine::Ref<Engine::GameObject> row;
        Engine::Ref<Engine::Image> badge;
        Engine::Ref<Engine::Text> title, condition, state;
    };

    Engine::Ref<TitleUI> title;
    std::string signInHeaderText = "Sign In";
    std::string leaderboardHeaderText = "Leaderboards";
    std::string achievementHeaderText = "Achievements";

    // Taken when the name field is left empty: a pad, which cannot type, signs in with it.
    std::string defaultPlayerName = "Driver";
    Engine::Ref<Engine::GameObject> signInUI;
    Engine::Ref<Engine::InputField> playerNameField;
    Engine::Ref<Engine::Text> signInMessage;  // why a name was not taken

    Engine::Ref<Engine::GameObject> leaderboardUI;
    Engine::Ref<Engine::Text> leaderboardPlayer;  // who is signed in
    std::vector<LeaderboardSection> sections;     // the seven modes with a record list

    Engine::Ref<Engine::GameObject> achievementUI;
    Engine::Ref<Engine::Text> achievementSummary;  // "5 of 14 unlocked"
    std::vector<AchievementRow> achievementRows;   // at least as many as Achievements() gives
    Engine::Color lockedColor{0.36f, 0.38f, 0.44f, 1};
    Engine::Color unlockedColor{1.0f, 0.80f, 0.22f, 1};

    // ---- the platform's screens
    void ShowSignIn();
    void ShowLeaderboards();
    void ShowAchievements();
    // ---- bound to the name page
    void OnSignInSubmitted();
    void OnSignInCancelled();
    // Back to the main menu from the two screens.
    void OnBackFromScreen();

    // A leaderboard row's result: metres for the distance lists, TimeFormatter for the times.
    static std::string ResultText(GameMode mode, float value);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace Kestrel
