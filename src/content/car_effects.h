// The player car's effects in a game scene: a skid mark strip under each wheel and the sparks its
// body throws when it scrapes along something.
#pragma once

#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

void AddCarEffects(Engine::Scene& scene, Engine::GameObject& car);

}  // namespace Kestrel::Content
