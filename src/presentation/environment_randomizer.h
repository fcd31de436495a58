// Shows one scenery group, picked at random each time this is enabled, and hides the others.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class EnvironmentRandomizer : public Engine::Component {
public:
    EnvironmentRandomizer() { SkipUpdateHooks(); }

    std::vector<Engine::Ref<Engine::GameObject>> environments;  // the scenery groups (scene data)

    // Activates one element, uniformly picked, and deactivates the rest; nothing when empty.
    void Randomize();

protected:
    void OnEnable() override { Randomize(); }
};

}  // namespace Kestrel
