// The social platform a game reports to: who the local player is, signing them in, and the
// platform's own leaderboard and achievement screens. A service of the runtime, installed by the
// application (AddService<SocialPlatform>); where there is no online service, LocalSocialPlatform
// stands in for one.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

class SocialPlatform : public RuntimeService {
public:
    // The installed platform, or null.
    static SocialPlatform* Of(Runtime& runtime) { return runtime.FindService<SocialPlatform>(); }

    virtual bool authenticated() const = 0;
    // The signed-in player's name; empty when nobody is signed in.
    virtual std::string userName() const = 0;
    // Asks the platform to sign the local player in. `done` is called once, with true when the
    // player is signed in (at once when they already are) and false when it failed or they refused.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
};

}  // namespace Kestrel::Engine
