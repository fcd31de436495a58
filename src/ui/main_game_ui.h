// The in-game HUD: the count-down before a drive, the arcade time extensions, the finish and the
// pause. Its widgets come later; the sequences and their timing are here already, since the
// session waits on them, and so is the pause, which freezes the game for the pause keys.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class CarTiltController;

class MainGameUI : public Engine::Component {
public:
    Engine::Ref<CarTiltController> controller;  // the player's controls: off while paused
    // Whether the pause button acts: false until the count-down ends, false again from the finish.
    bool canPause = false;

    // Unless canPause, nothing; otherwise the game time stops and the controls go off.
    void OnPauseButtonClicked();
    // Leaves the pause menu; the game stays frozen until OnExitFromPause.
    void OnResumeButtonClicked();
    // Game time runs again and the controls come back.
    void OnExitFromPause();

    // "3", "2" and "1" a second each, then "GO!" for half a second; then pausing is allowed.
    Engine::Sequence StartCountDown();
    // The new target and time limit are already set when this is called.
    void OnTimeExtended();
    void OnFinish();

    const std::string& countText() const { return countText_; }
    int timeExtensions() const { return timeExtensions_; }
    bool finishShown() const { return finishShown_; }

private:
    std::string countText_;
    int timeExtensions_ = 0;
    bool finishShown_ = false;
};

}  // namespace Kestrel
