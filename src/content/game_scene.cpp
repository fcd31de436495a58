// The game scene: the session, the player car on the first piece of the road, the road chain and
// the traffic pool over the highway scenes' pieces, the controls, the chase camera and the HUD.
// The highway scenes are built before this one in the same frame, so their pieces can be wired in.
#include "content/car_audio.h"
#include "content/car_effects.h"
#include "content/game_hud.h"
#include "content/highway_scenes.h"
#include "content/scene_look.h"
#include "content/layers.h"
#include "content/player_car.h"
#include "content/scenes.h"
#include "content/traffic_cars.h"
#include "controls/car_tilt_controller.h"
#include "controls/device_controls.h"
#include "controls/input_state_shadow.h"
#include "controls/vehicle_camera.h"
#include "core/game_manager.h"
#include "highway/highway_pooling.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/audio_listener.h"
#include "platform/runtime/camera.h"
#include "routing/player.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_pooling.h"
#include "ui/main_game_ui.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"

namespace Kestrel::Content {

namespace {

// Without the highway scenes (a scene tried on its own) the car gets a flat slab to drive on.
constexpr float kGroundLength = 40000.0f;  // m
constexpr float kGroundWidth = 400.0f;     // m
constexpr float kGroundThickness = 2.0f;   // m, thick so that nothing falls through

constexpr float kStartDistance = 30.0f;  // m along the starting lane: past the first joint
constexpr float kStartLift = 0.05f;      // m above the lane: the car settles onto its wheels

// The cockpit camera: the driver's eyes, a little left of the middle and behind the windscreen.
constexpr Engine::Vec3 kCockpitEye{-0.35f, 1.14f, -0.25f};
// The chase view: high and far enough behind to see the road ahead over the car's roof.
constexpr float kChaseHeight = 1.8f;        // m
constexpr float kChaseTargetHeight = 1.1f;  // m
constexpr float kChaseNearDistance = 5.2f;  // m at rest
constexpr float kChaseFarDistance = 6.4f;   // m at 100 m/s

// The start: the lane of the initial piece nearest its middle that runs along it.
void PlaceOnInitialPiece(Engine::GameObject& car, const HighwayPiece& piece) {
    const Engine::Transform& start = piece.startTransform();
    const Corvid::Traffic::TrafficPath* best = nullptr;
    float bestOffset = 0;
    for (const auto& path : piece.trafficPaths()) {
        if (!path || path->numOfWaypoints() < 2) continue;
        if (Engine::Dot(path->GetPathDirection(kStartDistance), start.forward()) < 0.9f) continue;
        float offset = std::fabs(Engine::Dot(path->GetPathPosition(kStartDistance) - start.position(), start.right()));
        if (!best || offset < bestOffset) {
            best = path.get();
            bestOffset = offset;
        }
    }
    Engine::Vec3 position = best ? best->GetPathPosition(kStartDistance) : start.TransformPoint({0, 0, kStartDistance});
    car.transform().SetPositionAndRotation(position + Engine::Vec3{0, kStartLift, 0}, start.rotation());
}

}  // namespace

void BuildGameScene(Engine::Scene& scene) {
    Engine::Runtime& runtime = scene.runtime();
    scene.renderSettings.fog = true;
    scene.renderSettings.fogColor = {0.72f, 0.78f, 0.86f, 1};
    scene.renderSettings.fogDensity = 0.004f;

    HighwayPiece* initialPiece = FindInitialPiece(runtime);

    Engine::GameObject& car = BuildPlayerCar(scene);
    auto& carController = *car.GetComponent<Corvid::Vehicle::CarController>();
    auto& carBody = *car.GetComponent<Engine::Rigidbody>();
    if (initialPiece) {
        PlaceOnInitialPiece(car, *initialPiece);
    } else {
        Engine::GameObject& ground = scene.CreateObject("Ground");
        ground.layer = kRoadLayer;
        ground.transform().set_position({0, -kGroundThickness / 2, kGroundLength / 2 - 100});
        ground.AddComponent<Engine::BoxCollider>().set_size({kGroundWidth, kGroundThickness, kGroundLength});
        car.transform().set_position({0, kStartLift, 0});
    }
    Player& player = car.AddComponent<Player>();
    player.carController = carController;

    // The road chain and the traffic on it.
    Engine::GameObject& road = scene.CreateObject("HighwayPooling");
    HighwayPooling& highway = road.AddComponent<HighwayPooling>();
    Engine::GameObject& trafficRoot = scene.CreateObject("TrafficPooling");
    TrafficPooling& traffic = trafficRoot.AddComponent<TrafficPooling>();
    highway.player = car;
    highway.trafficPooling = traffic;
    highway.initalPiece = initialPiece;
    traffic.vehicles = TrafficCarTemplates();
    traffic.player = car;
    traffic.highwayPooling = highway;
    player.trafficPooling = traffic;
    if (!initialPiece) {
        road.SetActive(false);  // nothing to chain
        trafficRoot.SetActive(false);
    }

    Engine::GameObject& cameraObject = scene.CreateObject("GameCamera");
    cameraObject.AddComponent<Engine::Camera>();
    auto& chase = cameraObject.AddComponent<Corvid::Vehicle::VehicleCamera>();
    chase.target = carBody;
    chase.subjectiveOffset = kCockpitEye;
    chase.cameraHeight = kChaseHeight;
    chase.targetHeight = kChaseTargetHeight;
    chase.minSpeedDistance = kChaseNearDistance;
    chase.maxSpeedDistance = kChaseFarDistance;
    cameraObject.AddComponent<Engine::AudioListener>();
    AddSky(cameraObject, /*useLastSkybox=*/true);
    AddSun(scene);
    AddCarEffects(scene, car);
    AddCarAudio(scene, car, cameraObject.GetComponent<Engine::AudioListener>());
    if (initialPiece) AddScenery(scene, car);

    Engine::GameObject& controls = scene.CreateObject("Controls");
    CarTiltController& tilt = controls.AddComponent<CarTiltController>();
    tilt.controller = carController;
    tilt.player = player;
    tilt.vehicleCamera = chase;
    InputStateShadow& shadow = controls.AddComponent<InputStateShadow>();
    shadow.controller = carController;
    DeviceControls& keys = controls.AddComponent<DeviceControls>();
    keys.controls = tilt;

    Engine::GameObject& session = scene.CreateObject("GameManager");
    GameManager& manager = session.AddComponent<GameManager>();
    manager.player = player;
    manager.controller = tilt;
    manager.carInterface = carController;
    manager.AT = car.GetComponent<AutomaticTransmission>();
    manager.carBody = carBody;
    manager.inputStateShadow = shadow;

    // After the session, so the readouts show the values of the frame they are drawn in.
    MainGameUI& ui = BuildGameHud(scene, {tilt, keys, shadow});
    ui.body = carBody;
    ui.drivetrain = car.GetComponent<Corvid::Vehicle::Drivetrain>();
    ui.controller = tilt;
    ui.manager = manager;
    manager.ui = ui;
    keys.hud = ui;
}

}  // namespace Kestrel::Content
