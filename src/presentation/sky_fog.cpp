/*
 * Takes the scene's fog colour from the sky material once, at the start; a material swapped in
 * later does not change it.
 */
#include "presentation/sky_fog.h"

#include "platform/render/skybox.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel {

void SkyFog::OnStart() {
    const Engine::Skybox* sky = GetComponent<Engine::Skybox>();
    Engine::Scene* scene = gameObject().scene();
    if (!sky || !sky->material || !scene) return;
    scene->renderSettings.fogColor = sky->material->GetColor("_FogColor", scene->renderSettings.fogColor);
}

}  // namespace Kestrel
