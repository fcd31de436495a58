#include "content/player_car.h"

#include <string>

#include "content/body_paint.h"
#include "content/layers.h"
#include "content/look/look_materials.h"
#include "content/look/mesh_object.h"
#include "content/look/sports_car_model.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "vehicle/anti_oversteer.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/brakes.h"
#include "vehicle/car_body.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_setting_changer.h"
#include "vehicle/drivetrain.h"
#include "vehicle/player_car_input.h"
#include "vehicle/stabilizer.h"
#include "vehicle/steering.h"
#include "vehicle/wheel.h"

namespace Kestrel::Content {

using Engine::Vec3;
using namespace Corvid::Vehicle;

namespace {

// ---- the car's numbers
constexpr float kMass = 1250.0f;         // kg
constexpr float kDrag = 0.02f;           // 1/s of linear damping; with the engine's curve it sets
                                         // a top speed near 370 km/h after a minute
constexpr float kAngularDrag = 0.05f;    // 1/s
constexpr float kTrack = 1.6f;           // m between left and right wheels
constexpr float kWheelbase = 2.6f;       // m between the axles
constexpr float kWheelRadius = 0.32f;    // m
static_assert(kWheelRadius == kSportsCarWheelRadius && kWheelbase == kSportsCarWheelbase,
              "the model's arches and wheels are made for these wheels");
constexpr float kMountHeight = 0.39f;    // m above the body origin: wheels at rest carry the car
                                         // with its origin on the ground
constexpr float kSuspensionTravel = 0.2f;  // m
// Rest compression: target 0.5 of the travel plus the extra half gravity (CarBody) over the spring.
constexpr Engine::JointSpring kSpring{40000.0f, 5000.0f, 0.5f};
constexpr float kForceAppPoint = 0.1f;   // m above the contact: a little less roll than at the road

// Slip ratio: peak grip at 0.2, sliding from 0.6 with three quarters of the peak left.
constexpr Engine::WheelFrictionCurve kForwardFriction{0.2f, 1.0f, 0.6f, 0.75f, 1.0f};
// Slip angle: peak near 8.5 degrees. The rear holds more than the front, so the car understeers
// at the limit instead of spinning, even with the rear tyres driving.
constexpr Engine::WheelFrictionCurve kFrontSideFriction{0.15f, 1.0f, 0.5f, 0.8f, 1.0f};
constexpr Engine::WheelFrictionCurve kRearSideFriction{0.15f, 1.0f, 0.5f, 0.8f, 1.25f};

Engine::GameObject& Child(Engine::Scene& scene, Engine::GameObject& parent, const char* name, Vec3 local) {
    Engine::GameObject& o = scene.CreateObject(name);
    o.layer = parent.layer;
    o.transform().SetParent(&parent.transform(), false);
    o.transform().set_localPosition(local);
    return o;
}

void AddBox(Engine::Scene& scene, Engine::GameObject& body, const char* name, Vec3 center, Vec3 size) {
    Engine::GameObject& o = Child(scene, body, name, center);
    o.AddComponent<Engine::BoxCollider>().set_size(size);
}

Wheel& AddWheel(Engine::Scene& scene, Engine::GameObject& body, int index, bool front) {
    const float x = (index % 2 == 0 ? -0.5f : 0.5f) * kTrack;
    const float z = (front ? 0.5f : -0.5f) * kWheelbase;
    Engine::GameObject& o = Child(scene, body, kWheelNames[index], {x, kMountHeight, z});
    auto& collider = o.AddComponent<Engine::WheelCollider>();
    collider.radius = kWheelRadius;
    collider.mass = 20.0f;
    collider.suspensionDistance = kSuspensionTravel;
    collider.forceAppPointDistance = kForceAppPoint;
    collider.suspensionSpring = kSpring;
    collider.forwardFriction = kForwardFriction;
    collider.sidewaysFriction = front ? kFrontSideFriction : kRearSideFriction;
    // Roads, joints, rails. Traffic is met by the body; so is a checkpoint made solid behind the car.
    collider.layerMask = ~((1 << kTrafficLayer) | (1 << kCheckpointLayer));
    auto& wheel = o.AddComponent<Wheel>();
    // The visible wheel is the car's child, not the collider's: the wheel poses it in world space
    // every frame. Until then it rests where the collider's wheel rests.
    const SportsCarModel& model = SportsCar();
    Engine::GameObject& visible = AddMeshObject(scene, body, std::string(kWheelNames[index]) + "Model",
                                                model.wheel, TrimMaterial());
    visible.transform().set_localPosition({x, kWheelRadius, z});
    wheel.model = visible.transform();
    if (front) {
        wheel.maxHandbrakeTorque = 0;  // the hand brake holds the rear wheels only
        o.AddComponent<AntiOversteer>();
    }
    return wheel;
}

// Body in the paint materials, so that painting them repaints the car.
void AddLook(Engine::Scene& scene, Engine::GameObject& car) {
    const SportsCarModel& model = SportsCar();
    const auto& paint = BodyPaintMaterials();
    AddMeshObject(scene, car, "Body", model.body, paint.at(0));
    AddMeshObject(scene, car, "Mirrors", model.mirrors, paint.at(1));
    // The trim takes no shadows: its dashboard is seen from a few tens of centimetres in the
    // cockpit view, where one shadow texel would span dozens of pixels. Glass and grille are
    // near-black anyway.
    AddMeshObject(scene, car, "Trim", model.trim, TrimMaterial()).GetComponent<Engine::MeshRenderer>()->receiveShadows = false;
    AddMeshObject(scene, car, "Lamps", model.lamps, LampMaterial(), false);
}

}  // namespace

Engine::GameObject& BuildPlayerCarModel(Engine::Scene& scene) {
    Engine::GameObject& car = scene.CreateObject(std::string(kPlayerCarName) + "Model");
    AddLook(scene, car);
    const SportsCarModel& model = SportsCar();
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0 ? -0.5f : 0.5f) * kTrack;
        const float z = (i < 2 ? 0.5f : -0.5f) * kWheelbase;
        Engine::GameObject& wheel = AddMeshObject(scene, car, std::string(kWheelNames[i]) + "Model", model.wheel, TrimMaterial());
        wheel.transform().set_localPosition({x, kWheelRadius, z});
    }
    return car;
}

Engine::GameObject& BuildPlayerCar(Engine::Scene& scene) {
    Engine::GameObject& car = scene.CreateObject(kPlayerCarName);
    car.tag = "Player";
    car.layer = kPlayerLayer;

    auto& body = car.AddComponent<Engine::Rigidbody>();
    body.set_mass(kMass);
    body.set_drag(kDrag);
    body.set_angularDrag(kAngularDrag);
    body.set_collisionDetectionMode(Engine::CollisionDetectionMode::Continuous);
    AddBox(scene, car, "BodyLower", {0, 0.45f, 0}, {1.8f, 0.5f, 4.4f});
    AddBox(scene, car, "BodyCabin", {0, 0.93f, -0.2f}, {1.4f, 0.45f, 2.2f});
    AddLook(scene, car);
    // Low and a little behind the middle: a planted car with some weight on the driven wheels.
    Engine::GameObject& com = Child(scene, car, "CenterOfMass", {0, 0.35f, -0.1f});

    // Created before the wheels, so that in every physics step their values reach the wheels
    // before the wheels hand them to the colliders.
    auto& carBody = car.AddComponent<CarBody>();
    auto& drivetrain = car.AddComponent<Drivetrain>();
    auto& steering = car.AddComponent<Steering>();
    auto& brakes = car.AddComponent<Brakes>();
    auto& controller = car.AddComponent<CarController>();

    Wheel& fl = AddWheel(scene, car, 0, true);
    Wheel& fr = AddWheel(scene, car, 1, true);
    Wheel& rl = AddWheel(scene, car, 2, false);
    Wheel& rr = AddWheel(scene, car, 3, false);

    auto& frontBar = car.AddComponent<Stabilizer>();
    auto& rearBar = car.AddComponent<Stabilizer>();
    auto& transmission = car.AddComponent<AutomaticTransmission>();
    auto& input = car.AddComponent<PlayerCarInput>();
    auto& setup = car.AddComponent<CarSettingChanger>();

    carBody.centerOfMass = &com.transform();
    drivetrain.poweredWheels = {&rl, &rr};
    steering.leftWheel = &fl;
    steering.rightWheel = &fr;
    steering.axelTrack = kTrack;
    steering.wheelbase = kWheelbase;
    brakes.wheels = {&fl, &fr, &rl, &rr};
    controller.steering = &steering;
    controller.drivetrain = &drivetrain;
    controller.brakes = &brakes;
    frontBar.leftWheel = fl.GetComponent<Engine::WheelCollider>();
    frontBar.rightWheel = fr.GetComponent<Engine::WheelCollider>();
    rearBar.leftWheel = rl.GetComponent<Engine::WheelCollider>();
    rearBar.rightWheel = rr.GetComponent<Engine::WheelCollider>();
    transmission.controller = &controller;
    transmission.drivetrain = &drivetrain;
    transmission.set_enabled(false);  // the session switches it on when the option asks for it
    input.controller = &controller;
    input.set_enabled(false);  // the tilt controls drive the car in a session
    setup.drivetrain = &drivetrain;
    setup.steering = &steering;
    setup.frontStabilizer = &frontBar;
    setup.rearStabilizer = &rearBar;
    return car;
}

}  // namespace Kestrel::Content
