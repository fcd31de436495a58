// The test track: a flat ground 12 km square with a long wall, and a headless driver that runs the
// player car on it from a script and prints what the car does.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include <memory>

#include "content/test_track_script.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
class Rigidbody;
}
namespace Corvid::Vehicle {
class CarController;
class Drivetrain;
}  // namespace Corvid::Vehicle

namespace Kestrel::Content {

inline constexpr const char* kTestTrackScene = "TestTrack";
// Where runs start: far back on the ground, so that a long run stays on it.
inline constexpr float kTestTrackStartZ = -5500.0f;
inline constexpr float kWallX = -40.0f;  // the wall runs along z, left of the start line

// Fills a scene with the ground (layer "Road") and the wall (layer "RoadRail").
void BuildTestTrack(Engine::Scene& scene);

// Frames of the test track: one physics step each (the runtime's fixed step is 0.02 s).
inline constexpr float kTestTrackFrameTime = 0.02f;

struct TestTrackOptions {
    std::optional<float> startKmh;  // rolling start in second gear; at rest in first without it
    bool manual = false;            // automatic transmission off
    float settleSeconds = 1.0f;     // standing on the wheels before t = 0
    float dropHeight = 0.0f;        // m above the resting height the car is put down from
};

// One car on a fresh track in its own runtime, ready at t = 0.
class TestTrackRun {
public:
    explicit TestTrackRun(const TestTrackOptions& options = {});
    ~TestTrackRun();

    Engine::Runtime& runtime() { return *runtime_; }
    Engine::GameObject& car() { return *car_; }
    Corvid::Vehicle::CarController& controller() { return *controller_; }
    Corvid::Vehicle::Drivetrain& drivetrain() { return *drivetrain_; }
    Engine::Rigidbody& body() { return *body_; }
    // Simulated seconds since t = 0.
    double time() const { return static_cast<double>(frames_) * kTestTrackFrameTime; }
    // Sets the controller's four targets.
    void Input(const TestTrackRow& row);
    // Runs one frame of kTestTrackFrameTime.
    void Step();
    float speedKmh() const;
    // Heading about world up in degrees, (-180, 180], 0 along +z, positive to the right.
    float yawDegrees() const;

private:
    std::unique_ptr<Engine::Runtime> runtime_;
    Engine::GameObject* car_ = nullptr;
    Corvid::Vehicle::CarController* controller_ = nullptr;
    Corvid::Vehicle::Drivetrain* drivetrain_ = nullptr;
    Engine::Rigidbody* body_ = nullptr;
    long frames_ = 0;
};

// Drives `script` on the track in simulated time and writes CSV
// `t,speed_kmh,gear,rpm,x,y,z,yaw_deg` to `out` every 0.1 s (x and z in metres from the start
// point, y the height of the car's origin). Frames are 0.02 s long, one physics
// step each, so inputs, rates and physics stay in lock-step. Before t = 0 the car settles on its
// wheels for one second; a rolling start is set up in its last 0.2 s, so that at t = 0 second gear
// is engaged, the engine speed follows the wheels and the car rolls at exactly the start speed.
// Returns 0.
int DriveTestTrack(const TestTrackScript& script, const TestTrackOptions& options, std::ostream& out);

// The command: reads and checks the script file. A bad script or start speed gets one line on
// `err` and returns 2; success returns 0.
int RunTestTrack(const std::string& scriptPath, std::optional<float> startKmh, bool manual, std::ostream& out,
                 std::ostream& err);

}  // namespace Kestrel::Content
