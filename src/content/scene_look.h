// What the title and game scenes add to be seen: the sun, a camera's random rotating sky, and the
// distant scenery that follows the view, one group at a time unless the options hide it.
#pragma once

#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

Engine::GameObject& AddSun(Engine::Scene& scene);
// A Skybox with a random pick of the skies (the title's pick carries into the game when
// `useLastSkybox`) slowly turning, and the camera's scene's fog tinted to match it.
void AddSky(Engine::GameObject& camera, bool useLastSkybox);
// The scenery groups, kept under `follow` in plan, one of them shown (none with hideEnv).
void AddScenery(Engine::Scene& scene, Engine::GameObject& follow);

}  // namespace Kestrel::Content
