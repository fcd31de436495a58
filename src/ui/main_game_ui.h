// The in-game HUD: the count-down before a drive, the arcade time extensions and the finish. The
// widgets come with the renderer; the sequences and their timing are here already, since the
// session waits on them.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace Kestrel {

class MainGameUI : public Engine::Component {
public:
    // Whether the pause button acts: false until the count-down ends, false again from the finish.
    bool canPause = false;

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
