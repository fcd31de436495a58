// Starts a game mode from the title screen the way a player does: once the main menu is up (and
// has been looked at for `lookSeconds`), it clicks the mode's button, mainMenuUI/mode.<Mode>,
// through the interface's hit test. A click that started nothing (the title is still there a
// second later) is tried again, a few times.
#pragma once

#include <string>

#include "core/game_mode.h"

namespace Kestrel::Engine { class Runtime; }

namespace Kestrel::App {

class TitleStarter {
public:
    static constexpr int kMaxClicks = 3;
    static constexpr double kRetrySeconds = 1.0;  // s on the title after a click before another

    // `lookSeconds`: how long the title is shown before the choice (a person looks first).
    TitleStarter(GameMode mode, float lookSeconds);
    // Call once per frame; true from the frame the title was left for the game on.
    bool Update(Engine::Runtime& runtime);
    bool started() const { return started_; }
    int clicks() const { return clicks_; }
    // The mode's button on the main menu.
    const std::string& buttonPath() const { return path_; }

private:
    GameMode mode_;
    float lookSeconds_;
    std::string path_;
    bool started_ = false;
    int clicks_ = 0;
    double seenAt_ = -1, clickedAt_ = 0;
};

}  // namespace Kestrel::App
