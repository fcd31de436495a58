// Cost of one physics step under a full road's load: the player car on its four wheel colliders,
// 40 traffic cars driven over a road of triangle-mesh pieces between thick rails, 40 obstacle
// sweeps and 3 overlap queries per step. One frame of the fixed step is one step.
//
// A traffic car's collision shape (what the traffic template follows): one box of
// 1.8 x 1.5 x 4.5 m resting on the road, the car's origin on the ground under its centre. On a
// road mesh a box costs one separating-axis test per triangle under it (see
// box_triangle_collision.h). BM_PhysicsStep_SphereWheelTraffic measures the alternative of a body
// box raised 0.25 m clear of the road on four wheel spheres of 0.33 m: sphere-versus-triangle is
// cheap, but the compound makes four road pairs per car, and it costs more in all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/layers.h"
#include "content/player_car.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"

namespace Kestrel::Engine {
namespace {

constexpr float kStep = 0.02f;
constexpr int kRoad = Content::kRoadLayer, kRail = Content::kRoadRailLayer;
constexpr int kTraffic = Content::kTrafficLayer, kPlayer = Content::kPlayerLayer;
constexpr int kPieces = 4;
constexpr float kPieceLength = 300, kRoadWidth = 15;  // four lanes and shoulders
constexpr float kLoop = kPieces * kPieceLength - 100;  // cars are put back to the start here
constexpr float kPlayerSpeed = 20;                     // m/s, the speed of the player's lane

// A road piece's surface: a grid of 4 by 25 quads (one per lane, 12 m long), 200 triangles.
std::shared_ptr<MeshCollider::Mesh> RoadMesh() {
    auto mesh = std::make_shared<MeshCollider::Mesh>();
    const int across = 4, along = 25;
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) {
            float z = kPieceLength * j / along, x = -kRoadWidth / 2 + kRoadWidth * i / across;
            mesh->vertices.push_back({x, 0, z});
        }
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            int a = j * (across + 1) + i, b = a + 1, c = a + across + 1, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

// Holds the player car at its lane's speed with the gas pedal, driving straight.
class Cruise : public Component {
public:
    Corvid::Vehicle::CarController* controller = nullptr;
    Rigidbody* body = nullptr;

protected:
    void OnPhysicsStep() override {
        float v = Dot(body->velocity(), transform().forward());
        controller->InputGas(std::clamp((kPlayerSpeed - v) * 0.5f + 0.2f, 0.0f, 1.0f));
        controller->InputSteering(0);
        if (transform().position().z > kLoop) transform().Translate({0, 0, -kLoop + 50});
    }
};

// A traffic car: keeps its speed like the traffic controller does and senses what is ahead.
class TrafficCar : public Component {
public:
    Rigidbody* body = nullptr;
    float speed = 25;
    float laneX = 0;
    float drift = 0;  // m, the largest distance from the lane's centre seen
    float sensorHeight = 0.75f;  // m above the object's origin, the middle of the body box
    int hits = 0;

protected:
    void OnPhysicsStep() override {
        // Holds its lane and heading as the traffic controller steers: lateral speed towards the
        // lane's centre, yaw rate towards straight ahead.
        Vec3 v = body->velocity(), p = transform().position(), f = transform().forward();
        body->AddForce({(laneX - p.x) * 0.5f - v.x, 0, speed - v.z}, ForceMode::VelocityChange);
        Vec3 w = body->angularVelocity();
        body->set_angularVelocity({w.x, -2 * std::atan2(f.x, f.z), w.z});
        drift = std::max(drift, std::abs(p.x - laneX));
        if (transform().position().z > kLoop) transform().Translate({0, 0, -kLoop + 50});
        PhysicsWorld& world = PhysicsWorld::Of(runtime());
        Vec3 from = transform().position() + transform().up() * sensorHeight - transform().forward() * 1.5f;
        for (const RaycastHit& h : world.SphereCastAll(from, 0.7f, transform().forward(), 15, (1 << kTraffic) | (1 << kPlayer)))
            if (h.rigidbody != body) ++hits;
    }
};

enum class TrafficShape { Box, WheelSpheres };

// A traffic car with its origin on the road under its centre.
void AddTrafficShape(Runtime& runtime, GameObject& car, TrafficShape shape) {
    if (shape == TrafficShape::Box) {
        auto& box = car.AddComponent<BoxCollider>();
        box.set_size({1.8f, 1.5f, 4.5f});
        box.set_center({0, 0.75f, 0});
        return;
    }
    auto part = [&](const char* name, Vec3 local) -> GameObject& {
        GameObject& o = runtime.CreateObject(name);
        o.layer = car.layer;
        o.transform().SetParent(&car.transform(), false);
        o.transform().set_localPosition(local);
        return o;
    };
    part("Body", {0, 0.85f, 0}).AddComponent<BoxCollider>().set_size({1.8f, 1.2f, 4.5f});
    for (Vec3 wheel : {Vec3{-0.75f, 0.33f, 1.4f}, Vec3{0.75f, 0.33f, 1.4f}, Vec3{-0.75f, 0.33f, -1.4f}, Vec3{0.75f, 0.33f, -1.4f}})
        part("Wheel", wheel).AddComponent<SphereCollider>().set_radius(0.33f);
}

struct RoadLoad {
    Runtime runtime;
    GameObject* player = nullptr;
    std::vector<GameObject*> traffic;

    explicit RoadLoad(TrafficShape shape) {
        runtime.time().fixedDeltaTime = kStep;
        Content::SetUpLayers(runtime);
        PhysicsWorld& world = PhysicsWorld::Of(runtime);
        world.IgnoreLayerCollision(kRail, kRoad);
        auto mesh = RoadMesh();
        runtime.Build([&] {
            for (int p = 0; p < kPieces; ++p) {
                GameObject& piece = runtime.CreateObject("piece");
                piece.layer = kRoad;
                piece.transform().set_position({0, 0, p * kPieceLength});
                auto& surface = piece.AddComponent<MeshCollider>();
                surface.set_mesh(mesh);
                surface.set_flushOpenEdges(true);  // pieces join flush
                for (float side : {-1.0f, 1.0f}) {
                    GameObject& rail = runtime.CreateObject("rail");
                    rail.layer = kRail;
                    rail.transform().SetParent(&piece.transform());
                    rail.transform().set_localPosition({side * (kRoadWidth / 2 + 0.25f), 0.5f, kPieceLength / 2});
                    rail.AddComponent<BoxCollider>().set_size({0.5f, 1, kPieceLength});
                }
            }
            for (int i = 0; i < 40; ++i) {
                GameObject& car = runtime.CreateObject("traffic");
                car.layer = kTraffic;
                car.transform().set_position({-5.5f + 3.7f * (i % 4), 0.01f, 60.0f + 25.0f * (i / 4)});
                AddTrafficShape(runtime, car, shape);
                auto& rb = car.AddComponent<Rigidbody>();
                rb.set_mass(1500);
                // One speed per lane, so that lane-mates keep their gaps.
                const float speed = 20.0f + static_cast<float>(i % 4);
                rb.set_velocity({0, 0, speed});
                auto& t = car.AddComponent<TrafficCar>();
                t.body = &rb;
                t.speed = speed;
                t.laneX = car.transform().position().x;
                traffic.push_back(&car);
            }
        });
        player = &runtime.Instantiate(Content::BuildPlayerCar, Vec3{-5.5f, 0.05f, 20}, Quat::Identity());
        auto* controller = player->GetComponent<Corvid::Vehicle::CarController>();
        auto* body = player->GetComponent<Rigidbody>();
        runtime.Frame(0.0f);  // start hooks: first gear, the car's set-up
        runtime.RunFrames(25, kStep);
        // A rolling start in the lane's traffic, as a session starts the car.
        controller->Shift(2);
        body->set_velocity({0, 0, kPlayerSpeed});
        player->GetComponent<Kestrel::AutomaticTransmission>()->set_enabled(true);
        auto& cruise = player->AddComponent<Cruise>();
        cruise.controller = controller;
        cruise.body = body;
        runtime.RunFrames(50, kStep);  // settle
    }

    [[gnu::noinline]] void Step() {  // one symbol to profile
        runtime.Frame(kStep);
        PhysicsWorld& world = PhysicsWorld::Of(runtime);
        // Spawn and clean-up checks as the traffic pool makes them.
        Vec3 p = player->transform().position();
        benchmark::DoNotOptimize(world.OverlapSphere(p + Vec3{0, 0, 100}, 4, 1 << kTraffic));
        benchmark::DoNotOptimize(world.OverlapSphere(p + Vec3{0, 0, 100}, 80, 1 << kTraffic));
        benchmark::DoNotOptimize(world.OverlapSphere(p - Vec3{0, 0, 50}, 20, 1 << kTraffic));
    }
};

void Run(benchmark::State& state, TrafficShape shape) {
    RoadLoad scene(shape);
    for (auto _ : state) scene.Step();
    state.counters["us_per_step"] = benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["player_kmh"] = scene.player->GetComponent<Rigidbody>()->velocity().Length() * 3.6f;
    // A car off the road (fallen through, thrown over a rail) would make the figure meaningless.
    int onRoad = 0;
    for (GameObject* car : scene.traffic) {
        Vec3 p = car->transform().position();
        if (p.y > -0.1f && p.y < 0.3f && std::abs(p.x) < kRoadWidth / 2) ++onRoad;
    }
    state.counters["traffic_on_road"] = onRoad;
    float drift = 0;
    for (GameObject* car : scene.traffic) drift = std::max(drift, car->GetComponent<TrafficCar>()->drift);
    state.counters["lane_drift_m"] = drift;
}

void BM_PhysicsStep(benchmark::State& state) { Run(state, TrafficShape::Box); }
void BM_PhysicsStep_SphereWheelTraffic(benchmark::State& state) { Run(state, TrafficShape::WheelSpheres); }

}  // namespace
}  // namespace Kestrel::Engine

BENCHMARK(Kestrel::Engine::BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(Kestrel::Engine::BM_PhysicsStep_SphereWheelTraffic)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
