// The built-in driver: an input source that plays the game through the controls a player has.
// It tilts the "device" to steer, presses and releases the on-screen gas and brake buttons,
// swipes up and down to shift when the automatic transmission is off, and presses reset when the
// car is stuck. It starts its mode from the title screen as a player does: by clicking the mode's
// button on the main menu.
//
// Driving, one step after another every frame (Drive):
//   1. the lane: a lane path of the road chain in the car's direction of travel, kept, handed on
//      at a piece seam, or the nearest one;
//   2. sighting traffic: the cars along that lane's line (and its successors across seams), so
//      curves do not mislead the driver;
//   3. passing: a slower car in the lane makes the driver move to a free neighbour lane;
//   4. speed: cruise, held back to what stops in time behind whatever stays ahead;
//   5. squeezing past wrecks: held up at a standstill, it creeps through a gap across the road;
//   6. steering: pure pursuit toward a point a speed-dependent distance ahead on the lane, with
//      the yaw rate the arc asks for fed back;
//   7. getting unstuck: a car that cannot move asks for a reset.
// The tilt controls ignore readings below a dead zone, so small steering corrections are
// delivered as a sigma-delta pulse train of readings just above it, whose frame average is the
// wanted steering. Every number the driver goes by is in one table in autopilot_driver.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/title_starter.h"
#include "core/game_mode.h"
#include "platform/base/math.h"
#include "platform/runtime/input.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class Runtime; class Rigidbody; class GameObject; }
namespace Kestrel {
class GameManager;
class CarTiltController;
class AutomaticTransmission;
class HighwayPooling;
class TrafficPooling;
}  // namespace Kestrel
namespace Corvid::Traffic { class TrafficPath; }
namespace Corvid::Vehicle { class CarController; class Drivetrain; class Steering; }

namespace Kestrel::App {

struct AutopilotSettings {
    GameMode mode = GameMode::FreeRoam;
    bool manualTransmission = false;  // turn the automatic option off and shift by swipes
    float cruiseSpeed = 52.0f;        // m/s (187 km/h): brisk, and leaves room to pass 20 m/s traffic
};

// What an autopilot run reports.
struct AutopilotResult {
    GameMode mode = GameMode::FreeRoam;
    bool finished = false;
    float totalTrip = 0, totalTime = 0;
    std::optional<float> record;  // the value the session entered into its list
    double mileage = 0;           // the profile's, after the drive
    int32_t relocations = 0;
    double simSeconds = 0, wallSeconds = 0;
    int32_t swipes = 0, laneChanges = 0;
    std::string screenshotError;  // a screenshot or input-script action that could not be done
    std::string ToJson() const;  // one line: mode .. wallSeconds
};

class FramePump;

// Boots the game in `runtime` with the driver as its input and runs until MODE has finished (and
// `afterFinish` simulated seconds more have passed, within the bound) or `maxSeconds` of simulated
// time have passed; then quits the way the application quits. Frames are 1/60 s as fast as the CPU
// allows, unless `pump` paces and shows them (the window). With `reportEvery` above 0, a progress
// line (ProgressJson) goes to stderr every that many simulated seconds.
AutopilotResult RunAutopilot(Engine::Runtime& runtime, GameMode mode, bool manual, float maxSeconds,
                             FramePump* pump = nullptr, float afterFinish = 0.0f, float reportEvery = 0.0f);
// One line on a drive under way: simulated seconds, the profile's mileage, relocations so far, and
// the traffic in service with the wrecks among it (what a road that jams shows first).
std::string ProgressJson(double simSeconds, const GameManager* game);

class AutopilotDriver : public Engine::InputSource {
public:
    AutopilotDriver(Engine::Runtime& runtime, AutopilotSettings settings);

    void Poll(Engine::Input& input) override;

    bool startedGame() const { return startedGame_; }
    // The session once the game scene is up (null before).
    GameManager* gameManager() const { return game_.get(); }
    int32_t swipes() const { return swipes_; }
    int32_t laneChanges() const { return laneChanges_; }

    struct LaneHit;   // where a point lies relative to a lane line
    struct NearLane;  // a lane near the car, and where the car lies on it
    struct Sighting;  // a traffic car seen along the lane line

private:
    struct CarState;      // the car's pose and speed this frame
    struct LaneLinePoints;  // the followed lane's line around the car
    struct PassingPlan;   // step 3's outcome
    struct Squeeze;       // step 5's outcome

    void StartFromTitle();
    bool FindCar();
    void Drive(Engine::Input& input, float dt);
    // The steps of Drive, in its order.
    void WhileControlsAreOff(Engine::Input& input);
    const NearLane* FollowedLane(const std::vector<NearLane>& lanes) const;
    void OffTheRoad(Engine::Input& input, const CarState& car, float dt);
    std::vector<Sighting> SightTraffic(const LaneLinePoints& line, Engine::Vec3 position) const;
    PassingPlan PlanPassing(const std::vector<NearLane>& lanes, const std::vector<Sighting>& seen, float myLateral,
                            float speed);
    float PlanSpeed(const std::vector<Sighting>& seen, const PassingPlan& plan, float myLateral) const;
    Squeeze PlanSqueeze(const std::vector<NearLane>& lanes, const std::vector<Sighting>& seen, float myLateral,
                        float target);
    void SteerAlongLane(Engine::Input& input, const CarState& car, const NearLane& current,
                        const std::vector<NearLane>& lanes, LaneLinePoints& line, float squeezeOffset, float dt);
    void KeepPace(const CarState& car, float target, float dt);
    void GetUnstuck(const CarState& car, float target, float dt);
    // The lanes of the road chain near `position` that run along `forward` on the car's deck.
    std::vector<NearLane> CarriagewayLanes(Engine::Vec3 position, Engine::Vec3 forward) const;
    // The lane of the next piece that `path` runs on into.
    Corvid::Traffic::TrafficPath* Successor(const Corvid::Traffic::TrafficPath& path) const;
    // Waypoints of a lane and its successors around the car, with their distance from the car.
    void LaneLine(Corvid::Traffic::TrafficPath* path, float s, LaneLinePoints& line) const;
    Engine::Vec3 PointAhead(const LaneLinePoints& line, float ahead) const;
    // A gap across the carriageway past the standing cars ahead; its middle (nearest the car) in
    // `centre`, relative to the followed lane line.
    bool FindGap(const std::vector<NearLane>& lanes, const std::vector<Sighting>& seen, float myLateral, float& centre) const;
    void Steer(Engine::Input& input, float steer);
    void Pedals(bool gas, bool brake);
    void PressReset();
    void Shifting(Engine::Input& input);

    Engine::Runtime& runtime_;
    AutopilotSettings settings_;
    bool startedGame_ = false;

    TitleStarter title_;
    Engine::Ref<GameManager> game_;
    Engine::Ref<CarTiltController> tilt_;
    Engine::Ref<Engine::Rigidbody> body_;
    Engine::Ref<Corvid::Vehicle::CarController> controller_;
    Engine::Ref<AutomaticTransmission> at_;
    Engine::Ref<Corvid::Vehicle::Drivetrain> drivetrain_;
    Engine::Ref<Corvid::Vehicle::Steering> steering_;
    Engine::Ref<HighwayPooling> highway_;
    Engine::Ref<TrafficPooling> traffic_;
    // A traffic car's footprint (the widest and longest of its boxes) and body, by car object: the
    // pool's cars keep their colliders for the whole drive, and sighting them runs every frame.
    struct CarShape {
        float width, length;
        Engine::Ref<Engine::Rigidbody> body;
    };
    mutable std::vector<std::pair<Engine::Ref<Engine::GameObject>, CarShape>> carShapes_;
    const CarShape& ShapeOf(const Engine::GameObject& car) const;

    Engine::Ref<Corvid::Traffic::TrafficPath> lane_;  // the lane being followed
    float sinceLaneChange_ = 10.0f;
    float stuckTime_ = 0;
    float standstillTime_ = 0;  // s below the stuck speed, whatever the plan
    float waitTime_ = 0;  // s held up at a standstill
    float steerAccumulator_ = 0;
    float yawIntegral_ = 0;  // rad of yaw the car fell short of
    bool gasHeld_ = false, brakeHeld_ = false;

    // Swipe in progress: frames left until the pointer goes up, and where.
    int swipeFramesLeft_ = 0;
    Engine::Vec3 swipeEnd_;
    float sinceShift_ = 10.0f;
    int32_t swipes_ = 0;
    int32_t laneChanges_ = 0;
};

}  // namespace Kestrel::App
