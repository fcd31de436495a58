// Hides the scenery groups when the player has asked for it (the hideEnv option), and keeps an
// EnvironmentRandomizer on the same object from showing one again.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class EnvironmentSwitcher : public Engine::Component {
public:
    EnvironmentSwitcher() { SkipUpdateHooks(); }

    std::vector<Engine::Ref<Engine::GameObject>> environments;  // the groups hidden by the option (scene data)

protected:
    // Without an application object (small scenes) there is no option, and nothing is hidden.
    void OnEnable() override;
};

}  // namespace Kestrel
