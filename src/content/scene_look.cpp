/*
 * Puts a sun, a sky and distant scenery into a scene. The sun is one light turned by fixed angles,
 * and the sky is a set of components on the camera passed in. The scenery hangs under one root
 * anchored to the followed object, while a separate object holds the components that are given the
 * groups to choose from. The three functions share no state.
 */
#include "content/scene_look.h"

#include "content/look/scenery.h"
#include "platform/render/light.h"
#include "platform/render/skybox.h"
#include "presentation/environment_randomizer.h"
#include "presentation/environment_switcher.h"
#include "presentation/random_skybox.h"
#include "presentation/scenery_anchor.h"
#include "presentation/sky_fog.h"
#include "presentation/skybox_rotation.h"

namespace Kestrel::Content {

namespace {
// Late morning: high enough for short shadows under the cars, low enough to model the road's shapes.
constexpr float kSunPitch = 50.0f;  // degrees below the horizon the light points
constexpr float kSunYaw = -35.0f;
constexpr float kShadowDistance = 120.0f;  // m: sharp shadows where they are looked at
}  // namespace

Engine::GameObject& AddSun(Engine::Scene& scene) {
    Engine::GameObject& sun = scene.CreateObject("Sun");
    sun.transform().set_rotation(Engine::Euler(kSunPitch, kSunYaw, 0));
    Engine::Light& light = sun.AddComponent<Engine::Light>();
    light.shadowDistance = kShadowDistance;
    return sun;
}

void AddSky(Engine::GameObject& camera, bool useLastSkybox) {
    camera.AddComponent<Engine::Skybox>();
    RandomSkybox& pick = camera.AddComponent<RandomSkybox>();
    pick.skyboxies = SkyMaterials();
    pick.useLastSkybox = useLastSkybox;
    camera.AddComponent<SkyboxRotation>();
    camera.AddComponent<SkyFog>();
}

void AddScenery(Engine::Scene& scene, Engine::GameObject& follow) {
    Engine::GameObject& root = scene.CreateObject("Scenery");
    root.AddComponent<SceneryAnchor>().target = follow;
    SceneryGroups groups = BuildScenery(scene);
    // The groups are made first and hung under the anchored root in the loop below; the chooser
    // object stays outside that root.
    Engine::GameObject& chooser = scene.CreateObject("Environment");
    auto& randomizer = chooser.AddComponent<EnvironmentRandomizer>();
    auto& switcher = chooser.AddComponent<EnvironmentSwitcher>();
    for (Engine::GameObject* group : groups.all()) {
        // A group may be null, and skipping it here keeps empty entries out of both lists.
        if (!group) continue;
        group->transform().SetParent(&root.transform(), true);
        // Both components get the same groups in the same order, so an index means the same group
        // in either.
        randomizer.environments.emplace_back(group);
        switcher.environments.emplace_back(group);
    }
}

}  // namespace Kestrel::Content
