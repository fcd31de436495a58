// Cost of one physics step under a full road's load: a player-car-sized body held up by four
// wheel-like rays, 40 traffic cars driven over a road of triangle-mesh pieces between thick rails,
// 40 obstacle sweeps and 3 overlap queries per step. One frame of the fixed step is one step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

constexpr float kStep = 0.02f;
constexpr int kRoad = 8, kRail = 9, kTraffic = 10, kPlayer = 11;
constexpr int kPieces = 4;
constexpr float kPieceLength = 300, kRoadWidth = 15;  // four lanes and shoulders
constexpr float kLoop = kPieces * kPieceLength - 100;  // cars are put back to the start here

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

// Wheel stand-in on the player car: four rays to the road, springs and dampers, and a drive force
// holding the speed of its lane's traffic.
class RayCar : public Component, private PhysicsWorld::StepListener {
public:
    Rigidbody* body = nullptr;

protected:
    void OnEnable() override { PhysicsWorld::Of(runtime()).AddStepListener(this); }
    void OnDisable() override { PhysicsWorld::Of(runtime()).RemoveStepListener(this); }

private:
    void BeforeStep(float) override {
        PhysicsWorld& world = PhysicsWorld::Of(runtime());
        const int mask = 1 << kRoad;
        for (Vec3 corner : {Vec3{-0.8f, -0.4f, 1.4f}, Vec3{0.8f, -0.4f, 1.4f}, Vec3{-0.8f, -0.4f, -1.4f}, Vec3{0.8f, -0.4f, -1.4f}}) {
            Vec3 mount = transform().TransformPoint(corner);
            RaycastHit hit;
            if (!world.Raycast(mount, -transform().up(), 0.8f, hit, mask)) continue;
            float compression = 0.8f - hit.distance;
            float speed = Dot(body->GetPointVelocity(mount), transform().up());
            body->AddForceAtPosition(transform().up() * (60000 * compression - 5000 * speed), mount);
        }
        float v = Dot(body->velocity(), transform().forward());
        body->AddForce(transform().forward() * (20 - v) * 5000);
    }
};

// A traffic car: keeps its speed like the traffic controller does and senses what is ahead.
class TrafficCar : public Component {
public:
    Rigidbody* body = nullptr;
    float speed = 25;
    int hits = 0;

protected:
    void OnPhysicsStep() override {
        Vec3 v = body->velocity();
        body->AddForce({-v.x * 0.5f, 0, speed - v.z}, ForceMode::VelocityChange);
        if (transform().position().z > kLoop) transform().Translate({0, 0, -kLoop + 50});
        PhysicsWorld& world = PhysicsWorld::Of(runtime());
        Vec3 from = transform().position() + transform().up() * 0.25f - transform().forward() * 1.5f;
        for (const RaycastHit& h : world.SphereCastAll(from, 0.7f, transform().forward(), 15, (1 << kTraffic) | (1 << kPlayer)))
            if (h.rigidbody != body) ++hits;
    }
};

struct RoadLoad {
    Runtime runtime;
    GameObject* player = nullptr;
    std::vector<GameObject*> traffic;

    RoadLoad() {
        runtime.time().fixedDeltaTime = kStep;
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
            player = &runtime.CreateObject("player");
            player->layer = kPlayer;
            player->transform().set_position({-5.5f, 1.0f, 20});
            player->AddComponent<BoxCollider>().set_size({1.8f, 1.2f, 4.4f});
            auto& body = player->AddComponent<Rigidbody>();
            body.set_mass(1400);
            body.set_collisionDetectionMode(CollisionDetectionMode::Continuous);
            player->AddComponent<RayCar>().body = &body;
            for (int i = 0; i < 40; ++i) {
                GameObject& car = runtime.CreateObject("traffic");
                car.layer = kTraffic;
                car.transform().set_position({-5.5f + 3.7f * (i % 4), 0.76f, 60.0f + 25.0f * (i / 4)});
                car.AddComponent<BoxCollider>().set_size({1.8f, 1.5f, 4.5f});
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
        runtime.RunFrames(50, kStep);  // settle onto the road
    }

    void Step() {
        runtime.Frame(kStep);
        PhysicsWorld& world = PhysicsWorld::Of(runtime);
        // Spawn and clean-up checks as the traffic pool makes them.
        Vec3 p = player->transform().position();
        benchmark::DoNotOptimize(world.OverlapSphere(p + Vec3{0, 0, 100}, 4, 1 << kTraffic));
        benchmark::DoNotOptimize(world.OverlapSphere(p + Vec3{0, 0, 100}, 80, 1 << kTraffic));
        benchmark::DoNotOptimize(world.OverlapSphere(p - Vec3{0, 0, 50}, 20, 1 << kTraffic));
        if (p.z > kLoop) player->transform().Translate({0, 0, -kLoop + 50});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    RoadLoad scene;
    for (auto _ : state) scene.Step();
    state.counters["us_per_step"] = benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["player_kmh"] = scene.player->GetComponent<Rigidbody>()->velocity().Length() * 3.6f;
}

}  // namespace
}  // namespace Kestrel::Engine

BENCHMARK(Kestrel::Engine::BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
