// Starts a game mode from the title screen the way the title's mode buttons do (through
// TitleManager.StartGame), once the title scene is up, until the title menus exist.
#pragma once

#include "core/game_mode.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class Runtime; }

namespace Kestrel {
class TitleManager;
}

namespace Kestrel::App {

class TitleStarter {
public:
    // `lookSeconds`: how long the title is shown before the choice (a person looks first).
    TitleStarter(GameMode mode, float lookSeconds) : mode_(mode), lookSeconds_(lookSeconds) {}
    // Call once per frame; true from the frame the mode was started on.
    bool Update(Engine::Runtime& runtime);
    bool started() const { return started_; }

private:
    GameMode mode_;
    float lookSeconds_;
    bool started_ = false;
    double seenAt_ = -1;
    Engine::Ref<TitleManager> title_;
};

}  // namespace Kestrel::App
