// Keeps the distant scenery around whatever it follows: the world is never shifted toward the
// origin, so the scenery ring moves in plan with the car (or the title camera) and keeps its height.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"

namespace Kestrel {

class SceneryAnchor : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> target;

protected:
    void OnAfterFrame() override;
};

}  // namespace Kestrel
