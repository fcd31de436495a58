// Messages about the profile the player must see, on the title and on the HUD, from the
// application object: unreadable profile files kept aside, a backup that could not be made, a
// save that failed. The newest one shows in a small panel for a while and then goes; the game
// carries on either way, and the next save tries again. A failure still standing when a scene
// starts (a retry or a return to the title saves just before it) shows there too.
#pragma once

#include <cstddef>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class Text; }

namespace Kestrel {

class ProfileNotices : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> panel;
    Engine::Ref<Engine::Text> text;
    float showSeconds = 10.0f;  // s (unscaled): long enough to read two lines twice
    // At start, the newest notice made before this scene (on the title: what the profile's load
    // found). A save's failure still standing shows at start either way.
    bool showEarlierNotice = true;

    const std::string& shown() const { return shown_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Show(const std::string& message);
    std::size_t noticesSeen_ = 0;
    std::size_t failedSavesSeen_ = 0;
    std::string shown_;
    double shownAt_ = 0;
};

}  // namespace Kestrel
