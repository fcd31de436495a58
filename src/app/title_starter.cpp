/*
 * Waits for the title, then for the mode's button, then for the look time, and clicks; each Update
 * moves this on by at most one click.
 */
#include "app/title_starter.h"

#include "content/scenes.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::App {

TitleStarter::TitleStarter(GameMode mode, float lookSeconds)
    : mode_(mode), lookSeconds_(lookSeconds), path_("mainMenuUI/mode." + std::string(GameModeName(mode))) {}

bool TitleStarter::Update(Engine::Runtime& runtime) {
    if (started_) return true;
    Engine::Scene* active = runtime.activeScene();
    const bool onTitle = active && active->name() == Content::kTitleScene;
    // Before any click another scene just means the title is not up yet.
    if (!onTitle) {
        // The title gave way after a click: the game is loading.
        started_ = clicks_ > 0;
        return started_;
    }
    const double now = runtime.time().unscaledTime;
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime);
    if (!ui.FindWidget(path_)) return false;
    if (seenAt_ < 0) seenAt_ = now;
    if (now - seenAt_ < lookSeconds_) return false;
    // A click at 5.0 s allows the next from 6.0 s; after the third, Update only waits for the
    // scene to change.
    if (clicks_ > 0 && (now - clickedAt_ < kRetrySeconds || clicks_ >= kMaxClicks)) return false;
    if (ui.ClickWidget(path_)) {
        ++clicks_;
        clickedAt_ = now;
    }
    return false;
}

}  // namespace Kestrel::App
