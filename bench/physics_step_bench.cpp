// Cost of one physics step under a full road's load: the player car on its four wheel colliders,
// 40 traffic cars driven over a road of triangle-mesh pieces between thick rails, 40 obstacle
// sweeps and 3 overlap queries per step. One frame of the fixed step is one step.
//
// A traffic car's collision shape (what the traffic template follows): a body box of
// 1.8 x 1.2 x 4.5 m whose underside is 0.25 m above the road, carried by four wheel spheres of
// 0.33 m radius at the wheel positions. The spheres are the only parts that meet the road, and
// sphere-versus-triangle is an analytic test where a box resting on a mesh needs GJK on every
// triangle under it. BM_PhysicsStep_BoxTraffic keeps the plain box for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    const int across = std::getenv("H7COARSE") ? 1 : 4, along = std::getenv("H7COARSE") ? 1 : 25;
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
    float sensorHeight = 0.75f;  // m above the object's origin, the middle of the body box
    int hits = 0;

protected:
    void OnPhysicsStep() override {
        Vec3 v = body->velocity();
        body->AddForce({-v.x * 0.5f, 0, speed - v.z}, ForceMode::VelocityChange);
        if (transform().position().z > kLoop) transform().Translate({0, 0, -kLoop + 50});
        PhysicsWorld& world = PhysicsWorld::Of(runtime());
        Vec3 from = transform().position() + transform().up() * sensorHeight - transform().forward() * 1.5f;
        for (const RaycastHit& h : world.SphereCastAll(from, 0.7f, transform().forward(), 15, (1 << kTraffic) | (1 << kPlayer)))
            if (h.rigidbody != body) ++hits;
    }
};

enum class TrafficShape { WheelSpheres, Box };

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
                piece.AddComponent<MeshCollider>().set_mesh(mesh);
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
        static bool once = false;
        if (std::getenv("H7DBG") && !once) for (int f = 0; f < 6; ++f) { once = true; int up = 0; for (GameObject* c : traffic) up += c->transform().up().y > 0.98f; fprintf(stderr, "upright %d\n", up); runtime.RunFrames(50, kStep); }
    }

    void Step() {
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
        else if (std::getenv("H7DBG")) fprintf(stderr, "%.2f %.2f %.2f up %.2f\n", p.x, p.y, p.z, car->transform().up().y);
    }
    state.counters["traffic_on_road"] = onRoad;
}

void BM_PhysicsStep(benchmark::State& state) { Run(state, TrafficShape::WheelSpheres); }
void BM_PhysicsStep_BoxTraffic(benchmark::State& state) { Run(state, TrafficShape::Box); }

}  // namespace
}  // namespace Kestrel::Engine

BENCHMARK(Kestrel::Engine::BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(Kestrel::Engine::BM_PhysicsStep_BoxTraffic)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
