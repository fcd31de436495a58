#include "app/title_starter.h"

#include "content/scenes.h"
#include "core/title_manager.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::App {

bool TitleStarter::Update(Engine::Runtime& runtime) {
    if (started_) return true;
    // Only the title scene is searched for: a search goes over every object of the road pool.
    Engine::Scene* active = runtime.activeScene();
    if (!active || active->name() != Content::kTitleScene) return false;
    if (!title_) title_ = runtime.FindObjectOfType<TitleManager>();
    if (!title_) return false;
    if (seenAt_ < 0) seenAt_ = runtime.time().time;
    if (runtime.time().time - seenAt_ < lookSeconds_) return false;
    title_->StartGame(mode_);
    started_ = true;
    return true;
}

}  // namespace Kestrel::App
