// A social platform without a server: the player signs in by choosing a name, which is kept in a
// small file of the data directory ({"playerName":"..."}); no file means nobody is signed in, and a
// file that cannot be read as such a name reads as nobody signed in. The screens are the game's own
// (pages of its menus, which know what to show): the game hands them over as `screens`, and the
// name page answers a sign-in request with SubmitName or CancelSignIn.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/social_platform.h"

namespace Kestrel::Engine {

class LocalSocialPlatform : public SocialPlatform {
public:
    static constexpr std::string_view kPlayerFile = "/player.json";
    static constexpr std::size_t kMaxNameLength = 24;  // code points: fits a leaderboard row

    struct Screens {
        std::function<void()> askName;  // show the name page
        std::function<void()> leaderboards;
        std::function<void()> achievements;
    };
    Screens screens;

    // Reads the player file of `dataDirectory` (empty: none; sign-ins then last for the run).
    explicit LocalSocialPlatform(std::string dataDirectory);

    bool authenticated() const override { return !name_.empty(); }
    std::string userName() const override { return name_; }
    // Signed in: done(true) at once. Otherwise the name page is shown and `done` waits for its
    // answer; a request still waiting is answered false first. Without a name page: done(false).
    void Authenticate(std::function<void(bool)> done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;

    // The name page's answers. SubmitName returns "" when the player is signed in (the request
    // completes with true) and otherwise why not, for the page to show (the request waits on).
    std::string SubmitName(std::string_view name);
    void CancelSignIn();
    bool signInPending() const { return static_cast<bool>(pending_); }

    // The name as stored: trimmed of spaces, 1 to kMaxNameLength code points of valid UTF-8 with
    // no control characters; nothing when `name` cannot be one.
    static std::optional<std::string> CleanName(std::string_view name);
    // Why the stored name could not be read at start (one line naming the file); empty when it
    // could, or when there was none.
    const std::string& readProblem() const { return readProblem_; }

private:
    std::string directory_;
    std::string name_;
    std::string readProblem_;
    std::function<void(bool)> pending_;
};

}  // namespace Kestrel::Engine
