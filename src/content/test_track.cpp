#include "content/test_track.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>

#include "content/layers.h"
#include "content/player_car.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/text/printable.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"

namespace Kestrel::Content {

using Engine::Vec3;

namespace {

constexpr float kGroundSize = 12000.0f;  // m square: a 60 s top-speed run is about 5 km
// The ground is a flat triangle grid rather than one box: ray tests against a convex shape this
// large lose their precision, and the wheels stand on rays.
constexpr int kGroundCells = 24;         // per side, 500 m each
constexpr int kFramesPerRow = 5;          // 0.1 s of output per line at 0.02 s frames
constexpr int kRollInFrames = 10;         // 0.2 s: a gear change and a few steps in gear

void AddStaticBox(Engine::Scene& scene, const char* name, int layer, Vec3 center, Vec3 size) {
    Engine::GameObject& o = scene.CreateObject(name);
    o.layer = layer;
    o.transform().set_position(center);
    o.AddComponent<Engine::BoxCollider>().set_size(size);
}

}  // namespace

std::shared_ptr<const Engine::MeshCollider::Mesh> GroundMesh() {
    auto mesh = std::make_shared<Engine::MeshCollider::Mesh>();
    const float cell = kGroundSize / kGroundCells;
    for (int j = 0; j <= kGroundCells; ++j)
        for (int i = 0; i <= kGroundCells; ++i)
            mesh->vertices.push_back({-0.5f * kGroundSize + i * cell, 0, -0.5f * kGroundSize + j * cell});
    for (int j = 0; j < kGroundCells; ++j)
        for (int i = 0; i < kGroundCells; ++i) {
            const int a = j * (kGroundCells + 1) + i, b = a + 1, c = a + kGroundCells + 1, d = c + 1;
            // Wound so that the faces look up.
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

void BuildTestTrack(Engine::Scene& scene) {
    Engine::GameObject& ground = scene.CreateObject("Ground");
    ground.layer = kRoadLayer;
    ground.AddComponent<Engine::MeshCollider>().set_mesh(GroundMesh());
    AddStaticBox(scene, "Wall", kRoadRailLayer, {kWallX, 1.0f, 0}, {2.0f, 2.0f, kGroundSize});
}

// ---------------------------------------------------------------- one run

TestTrackRun::TestTrackRun(const TestTrackOptions& options) : runtime_(std::make_unique<Engine::Runtime>()) {
    Engine::Runtime& rt = *runtime_;
    rt.time().fixedDeltaTime = kTestTrackFrameTime;
    SetUpLayers(rt);
    rt.RegisterScene(kTestTrackScene, BuildTestTrack);
    Engine::Scene& scene = rt.LoadSceneNow(kTestTrackScene);
    car_ = &rt.Instantiate(BuildPlayerCar, Vec3{0, options.dropHeight, kTestTrackStartZ}, Engine::Quat::Identity(), &scene);
    controller_ = car_->GetComponent<Corvid::Vehicle::CarController>();
    drivetrain_ = car_->GetComponent<Corvid::Vehicle::Drivetrain>();
    body_ = car_->GetComponent<Engine::Rigidbody>();

    // A frame of no time runs the start hooks: first gear is engaged and the car is configured.
    rt.Frame(0.0f);
    const int settleFrames = static_cast<int>(std::lround(options.settleSeconds / kTestTrackFrameTime));
    // A rolling start is set up this long before t = 0, as the session does before its count-down:
    // second gear is engaged and the wheels and the engine speed follow the road speed by t = 0.
    const int rollFrames = options.startKmh ? std::min(kRollInFrames, settleFrames) : 0;
    const Vec3 rolling = car_->transform().forward() * (options.startKmh.value_or(0) / 3.6f);
    for (int i = 0; i < settleFrames; ++i) {
        if (i == settleFrames - rollFrames) {
            controller_->Shift(2);
            body_->set_velocity(rolling);
        }
        rt.Frame(kTestTrackFrameTime);
    }
    if (options.startKmh) body_->set_velocity(rolling);
    if (!options.manual) car_->GetComponent<AutomaticTransmission>()->set_enabled(true);
}

TestTrackRun::~TestTrackRun() = default;

void TestTrackRun::Input(const TestTrackRow& row) {
    controller_->InputSteering(row.steer);
    controller_->InputGas(row.gas);
    controller_->InputBrake(row.brake);
    controller_->InputHandBrake(row.handbrake);
}

void TestTrackRun::Step() {
    runtime_->Frame(kTestTrackFrameTime);
    ++frames_;
}

float TestTrackRun::speedKmh() const { return body_->velocity().Length() * 3.6f; }

float TestTrackRun::yawDegrees() const {
    const Vec3 f = car_->transform().forward();
    return std::atan2(f.x, f.z) * Engine::kRad2Deg;
}

// ---------------------------------------------------------------- the command

int DriveTestTrack(const TestTrackScript& script, const TestTrackOptions& options, std::ostream& out) {
    TestTrackRun run(options);
    out << "t,speed_kmh,gear,rpm,x,y,z,yaw_deg\n";
    const double end = script.rows.back().t;
    std::size_t next = 0;
    for (long frame = 0;; ++frame) {
        const double t = static_cast<double>(frame) * kTestTrackFrameTime;
        while (next < script.rows.size() && script.rows[next].t <= t + 1e-6) run.Input(script.rows[next++]);
        if (frame % kFramesPerRow == 0) {
            const Vec3 p = run.car().transform().position();
            char line[160];
            std::snprintf(line, sizeof line, "%.1f,%.2f,%d,%.0f,%.3f,%.3f,%.3f,%.2f\n", t, run.speedKmh(),
                          run.drivetrain().gear(), run.drivetrain().rpm(), p.x, p.y, p.z - kTestTrackStartZ,
                          run.yawDegrees());
            out << line;
        }
        if (t + 1e-6 >= end) break;
        run.Step();
    }
    return 0;
}

int RunTestTrack(const std::string& scriptPath, std::optional<float> startKmh, bool manual, std::ostream& out,
                 std::ostream& err) {
    std::ifstream file(scriptPath);
    if (!file) {
        err << "kestrel: cannot read the test-track script " << Engine::Printable(scriptPath) << "\n";
        return 2;
    }
    std::string error;
    std::optional<TestTrackScript> script = ParseTestTrackScript(file, error);
    if (!script) {
        err << "kestrel: " << Engine::Printable(scriptPath) << ": " << error << "\n";
        return 2;
    }
    if (startKmh && !(std::isfinite(*startKmh) && *startKmh >= 0.0f && *startKmh <= 500.0f)) {
        err << "kestrel: --start-kmh must be a speed from 0 to 500 km/h\n";
        return 2;
    }
    TestTrackOptions options;
    options.startKmh = startKmh;
    options.manual = manual;
    return DriveTestTrack(*script, options, out);
}

}  // namespace Kestrel::Content
