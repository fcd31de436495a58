// The title screen: its entry component, a camera cruising along the road's lanes under a random
// sky among the scenery, with the road chain following it, the menus over it, and the player's car
// waiting to be shown on its turntable by the pages that change it.
#include "content/highway_scenes.h"
#include "content/layers.h"
#include "content/player_car.h"
#include "content/scene_look.h"
#include "content/scenes.h"
#include "content/title_menus.h"
#include "core/title_manager.h"
#include "highway/highway_pooling.h"
#include "platform/runtime/audio_listener.h"
#include "platform/runtime/camera.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_path_tracker.h"
#include "ui/title_camera.h"
#include "ui/title_showroom.h"

namespace Kestrel::Content {

namespace {
constexpr float kFlightSpeed = 20.0f;   // m/s: calm enough to read the road
constexpr float kFlightHeight = 3.0f;   // m of the aim above the lane
constexpr float kStartHeight = 4.0f;    // m above the first lane

// The flight over the road; false when there is no road (a title on its own).
bool AddFlight(Engine::Scene& scene, Engine::GameObject& camera) {
    HighwayPiece* initial = FindInitialPiece(scene.runtime());
    if (!initial) return false;
    const auto& lanes = initial->trafficPaths();
    for (const auto& lane : lanes) {
        if (!lane || lane->numOfWaypoints() < 2) continue;
        if (Engine::Dot(lane->GetPathDirection(0.01f), initial->startTransform().forward()) < 0.9f) continue;
        camera.transform().SetPositionAndRotation(lane->GetWaypoint(0) + Engine::Vec3{0, kStartHeight, 0},
                                                  initial->startTransform().rotation());
        break;
    }
    camera.AddComponent<Corvid::Traffic::TrafficPathTracker>();
    TitleCamera& flight = camera.AddComponent<TitleCamera>();
    flight.speed = kFlightSpeed;
    flight.height = kFlightHeight;

    HighwayPooling& road = scene.CreateObject("HighwayPooling").AddComponent<HighwayPooling>();
    road.player = camera;
    road.initalPiece = initial;
    return true;
}

}  // namespace

void BuildTitleScene(Engine::Scene& scene) {
    scene.renderSettings.fog = true;
    scene.renderSettings.fogColor = {0.72f, 0.78f, 0.86f, 1};
    scene.renderSettings.fogDensity = 0.004f;
    TitleManager& manager = scene.CreateObject("TitleManager").AddComponent<TitleManager>();
    AddSun(scene);

    Engine::GameObject& camera = scene.CreateObject("TitleCamera");
    Engine::Camera& lens = camera.AddComponent<Engine::Camera>();
    camera.AddComponent<Engine::AudioListener>();
    AddSky(camera, /*useLastSkybox=*/false);
    const bool road = AddFlight(scene, camera);

    // The car the setting page and the paint shop show, in the body paint.
    TitleShowroom* showroom = nullptr;
    if (road) {
        Engine::GameObject& car = BuildPlayerCarModel(scene);
        car.SetActive(false);
        showroom = &scene.CreateObject("TitleShowroom").AddComponent<TitleShowroom>();
        showroom->car = car;
        showroom->camera = lens;
        showroom->roadLayerMask = 1 << kRoadLayer;
    }
    BuildTitleMenus(scene, manager, showroom);
    if (road) AddScenery(scene, camera);
}

}  // namespace Kestrel::Content
