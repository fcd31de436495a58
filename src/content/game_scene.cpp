// The game scene: the session, the player car on its ground, the controls and the HUD.
#include "content/layers.h"
#include "content/player_car.h"
#include "content/scenes.h"
#include "controls/car_tilt_controller.h"
#include "controls/input_state_shadow.h"
#include "core/game_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/audio_listener.h"
#include "routing/player.h"
#include "ui/main_game_ui.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"

namespace Kestrel::Content {

namespace {
// Until the highway scenes lay the road, the car drives on a flat slab this long.
constexpr float kGroundLength = 40000.0f;  // m
constexpr float kGroundWidth = 400.0f;     // m
constexpr float kGroundThickness = 2.0f;   // m, thick so that nothing falls through
}  // namespace

void BuildGameScene(Engine::Scene& scene) {
    scene.renderSettings.fog = true;
    scene.renderSettings.fogColor = {0.72f, 0.78f, 0.86f, 1};
    scene.renderSettings.fogDensity = 0.004f;

    Engine::GameObject& ground = scene.CreateObject("Ground");
    ground.layer = kRoadLayer;
    ground.transform().set_position({0, -kGroundThickness / 2, kGroundLength / 2 - 100});
    ground.AddComponent<Engine::BoxCollider>().set_size({kGroundWidth, kGroundThickness, kGroundLength});

    Engine::GameObject& car = BuildPlayerCar(scene);
    car.transform().set_position({0, 0.05f, 0});
    Player& player = car.AddComponent<Player>();

    Engine::GameObject& controls = scene.CreateObject("Controls");
    CarTiltController& tilt = controls.AddComponent<CarTiltController>();
    InputStateShadow& shadow = controls.AddComponent<InputStateShadow>();

    Engine::GameObject& hud = scene.CreateObject("HUD");
    MainGameUI& ui = hud.AddComponent<MainGameUI>();

    Engine::GameObject& session = scene.CreateObject("GameManager");
    GameManager& manager = session.AddComponent<GameManager>();
    manager.player = player;
    manager.controller = tilt;
    manager.carInterface = car.GetComponent<Corvid::Vehicle::CarController>();
    manager.AT = car.GetComponent<AutomaticTransmission>();
    manager.carBody = car.GetComponent<Engine::Rigidbody>();
    manager.ui = ui;
    manager.inputStateShadow = shadow;

    scene.CreateObject("GameCamera").AddComponent<Engine::AudioListener>();
}

}  // namespace Kestrel::Content
