#include "app/autopilot_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/car_tilt_controller.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "highway/highway_pooling.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "routing/player.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_pooling.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"
#include "vehicle/steering.h"

namespace Kestrel::App {

using Corvid::Traffic::TrafficPath;
using Engine::Vec3;

namespace {

// Tuning of the driver. Distances in metres, speeds in m/s.
constexpr float kTitleLookSeconds = 0.5f;   // looks at the title before choosing, as a person would
constexpr float kLaneSearchSlack = 40.0f;   // a lane is near when the car is inside this ellipse slack
constexpr float kLaneLostDistance = 8.0f;   // farther off the lane than this: pick the nearest again
constexpr float kSameDeck = 3.0f;           // height difference that still counts as the same deck
constexpr float kLookAlong = 260.0f;        // how far ahead traffic is looked for
constexpr float kLookBehind = 40.0f;
constexpr float kHalfWidth = 1.0f;          // of the player's car, with a little room
constexpr float kSqueezeAfter = 3.0f;       // s of waiting behind wrecks before squeezing past
constexpr float kSqueezeSpeed = 4.0f;       // m/s through a gap
constexpr float kSqueezeLookAhead = 5.0f;   // m: steer into the gap within a car's length or two
constexpr float kSqueezeLook = 35.0f;       // how far ahead standing cars shape the gap
constexpr float kSqueezeWidth = 2.3f;       // a gap the car passes through
constexpr float kLaneHalfWidth = 1.75f;
constexpr float kShoulder = 0.8f;           // usable beyond the outer lanes' edges
constexpr float kHalfLength = 2.3f;
constexpr float kFollowMargin = 9.0f;       // bumper gap kept to a car followed
constexpr float kPlannedDeceleration = 6.0f;  // m/s², well inside the 10 the brakes give
constexpr float kLaneChangeInterval = 2.5f;   // s between two lane changes
constexpr float kStuckSeconds = 5.0f;         // at a standstill this long with the road free: reset
constexpr float kYawGain = 0.3f;              // steering per rad/s of missing yaw rate
constexpr float kYawIntegralGain = 0.8f;      // steering per rad of missing yaw
constexpr float kDeadZoneReading = 0.06f;     // a tilt reading just above the controls' dead zone
constexpr int kSwipeFrames = 6;               // a swipe lasts 0.1 s at 60 frames per second

Vec3 RightOf(Vec3 d) { return Vec3{d.z, 0, -d.x}.Normalized(); }

}  // namespace

struct AutopilotDriver::LaneHit {
    float s = 0;        // distance along the lane of the nearest point
    float lateral = 0;  // how far the point lies right of the lane line
    float dy = 0;       // how far above it
    Vec3 direction;     // lane direction there
    float distance = std::numeric_limits<float>::infinity();
};

struct AutopilotDriver::NearLane {
    TrafficPath* path;
    LaneHit hit;  // of the car
};

struct AutopilotDriver::Sighting {
    float ahead;       // along the lane line from the car
    float lateral;     // right of the followed lane's line
    float speed;       // along the lane
    float halfWidth;   // across the lane, as the car stands (a wreck may stand across it)
    float halfLength;  // along the lane
};

namespace {

using LaneHit = AutopilotDriver::LaneHit;

// The nearest point to `p` of a polyline of waypoints (in plan view), `along` giving each
// waypoint's distance along the lane. Past the polyline's ends the line runs on straight, so a
// point beyond them keeps a place on it.
LaneHit ProjectOnPolyline(const std::vector<Vec3>& points, const std::vector<float>& along, Vec3 p) {
    LaneHit best;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i], ab = points[i + 1] - a;
        const float len2 = ab.x * ab.x + ab.z * ab.z;
        if (len2 <= 1e-6f) continue;
        float t = ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2;
        if (i > 0) t = std::max(t, 0.0f);
        if (i + 2 < points.size()) t = std::min(t, 1.0f);
        const Vec3 d = p - (a + ab * t);
        const float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (dist < best.distance) {
            const Vec3 dir = Vec3{ab.x, 0, ab.z}.Normalized();
            best.distance = dist;
            best.s = along[i] + (along[i + 1] - along[i]) * t;
            best.lateral = Engine::Dot(d, RightOf(dir));
            best.dy = d.y;
            best.direction = dir;
        }
    }
    return best;
}

LaneHit ProjectOnPath(const TrafficPath& path, Vec3 p) {
    std::vector<Vec3> points;
    points.reserve(path.numOfWaypoints());
    for (int i = 0; i < path.numOfWaypoints(); ++i) points.push_back(path.GetWaypoint(i));
    return ProjectOnPolyline(points, path.distances, p);
}

}  // namespace

AutopilotDriver::AutopilotDriver(Engine::Runtime& runtime, AutopilotSettings settings)
    : runtime_(runtime), settings_(settings), title_(settings.mode, kTitleLookSeconds) {}

void AutopilotDriver::Poll(Engine::Input& input) {
    const float dt = runtime_.time().deltaTime;
    input.SetScreenSize(1080, 1920);  // a phone held upright
    if (!startedGame_) {
        StartFromTitle();
        return;
    }
    Drive(input, dt);
}

void AutopilotDriver::StartFromTitle() {
    // The option is set the way the options page would set it before a mode is chosen.
    if (settings_.manualTransmission && Program::global()) Program::global()->saveData().options.enableAT = false;
    startedGame_ = title_.Update(runtime_);
}

bool AutopilotDriver::FindCar() {
    if (game_ && tilt_ && body_ && controller_) return true;
    game_ = runtime_.FindObjectOfType<GameManager>();
    if (!game_) return false;
    tilt_ = game_->controller;
    body_ = game_->carBody;
    controller_ = game_->carInterface;
    at_ = game_->AT;
    if (body_) {
        drivetrain_ = body_->GetComponent<Corvid::Vehicle::Drivetrain>();
        steering_ = body_->GetComponent<Corvid::Vehicle::Steering>();
    }
    highway_ = runtime_.FindObjectOfType<HighwayPooling>();
    traffic_ = runtime_.FindObjectOfType<TrafficPooling>();
    lane_ = nullptr;
    return game_ && tilt_ && body_ && controller_;
}

std::vector<AutopilotDriver::NearLane> AutopilotDriver::CarriagewayLanes(Vec3 position, Vec3 forward) const {
    std::vector<NearLane> lanes;
    if (!highway_) return lanes;
    for (const auto& piece : highway_->usedPieces()) {
        if (!piece) continue;
        for (const auto& pathRef : piece->trafficPaths()) {
            TrafficPath* path = pathRef.get();
            if (!path || !path->isActiveAndEnabled() || path->numOfWaypoints() < 2) continue;
            Vec3 first = path->GetWaypoint(0), last = path->GetWaypoint(path->numOfWaypoints() - 1);
            if (Engine::Distance(position, first) + Engine::Distance(position, last) > path->length() + kLaneSearchSlack)
                continue;
            LaneHit hit = ProjectOnPath(*path, position);
            if (std::fabs(hit.dy) > kSameDeck || Engine::Dot(hit.direction, forward) < 0.5f) continue;
            if (hit.s < -5.0f || hit.s > path->length() + 5.0f) continue;
            lanes.push_back({path, hit});
        }
    }
    return lanes;
}

TrafficPath* AutopilotDriver::Successor(const TrafficPath& path) const {
    if (!highway_ || path.numOfWaypoints() < 2) return nullptr;
    Vec3 end = path.GetWaypoint(path.numOfWaypoints() - 1);
    Vec3 dir = (end - path.GetWaypoint(path.numOfWaypoints() - 2)).Normalized();
    TrafficPath* best = nullptr;
    float bestDistance = 3.0f;  // lanes of consecutive pieces meet within this
    for (const auto& piece : highway_->usedPieces()) {
        if (!piece) continue;
        for (const auto& pathRef : piece->trafficPaths()) {
            TrafficPath* p = pathRef.get();
            if (!p || p == &path || !p->isActiveAndEnabled() || p->numOfWaypoints() < 2) continue;
            Vec3 start = p->GetWaypoint(0);
            float d = Engine::Distance(start, end);
            if (d >= bestDistance) continue;
            if (Engine::Dot((p->GetWaypoint(1) - start).Normalized(), dir) < 0.5f) continue;
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

void AutopilotDriver::LaneLine(TrafficPath* path, float s, std::vector<Vec3>& points, std::vector<float>& along) const {
    // Waypoints from kLookBehind before the car to kLookAlong after it, across piece seams, with the
    // distance of each from the car's place on the lane.
    points.clear();
    along.clear();
    float offset = -s;  // distance of the current path's start from the car
    int guard = 0;
    for (TrafficPath* p = path; p && offset < kLookAlong && guard < 8; p = Successor(*p), ++guard) {
        for (int i = 0; i < p->numOfWaypoints(); ++i) {
            float d = offset + p->distances[i];
            if (d < -kLookBehind && i + 1 < p->numOfWaypoints() && offset + p->distances[i + 1] < -kLookBehind) continue;
            if (!points.empty() && Engine::Distance(points.back(), p->GetWaypoint(i)) < 0.5f) continue;  // seam
            points.push_back(p->GetWaypoint(i));
            along.push_back(d);
            if (d > kLookAlong) break;
        }
        offset += p->length();
    }
}

Vec3 AutopilotDriver::PointAhead(const std::vector<Vec3>& points, const std::vector<float>& along, float ahead) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points.front();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (along[i + 1] >= ahead || i + 2 == points.size()) {
            float span = along[i + 1] - along[i];
            float t = span > 1e-4f ? (ahead - along[i]) / span : 0.0f;
            return points[i] + (points[i + 1] - points[i]) * t;
        }
    }
    return points.back();
}

void AutopilotDriver::Drive(Engine::Input& input, float dt) {
    if (!FindCar()) return;
    sinceLaneChange_ += dt;
    sinceShift_ += dt;

    const bool on = game_->state() == GameState::On && tilt_->enabled();
    if (!on) {
        // The controls ignore everything while they are off; buttons count as released then.
        gasHeld_ = brakeHeld_ = false;
        yawIntegral_ = 0;
        Steer(input, 0);
        return;
    }

    const Vec3 position = body_->position();
    const Vec3 forward = body_->transform().forward();
    const Vec3 velocity = body_->velocity();
    const float speed = Engine::Dot(velocity, forward);

    // The lane to follow: keep it, hand it on at the seam, or take the nearest one.
    std::vector<NearLane> lanes = CarriagewayLanes(position, forward);
    const NearLane* current = nullptr;
    for (const NearLane& l : lanes)
        if (l.path == lane_.get()) current = &l;
    if (current && current->hit.s > current->path->length()) {
        TrafficPath* next = Successor(*current->path);
        current = nullptr;
        for (const NearLane& l : lanes)
            if (l.path == next) current = &l;
    }
    if (!current || std::fabs(current->hit.lateral) > kLaneLostDistance) {
        current = nullptr;
        for (const NearLane& l : lanes)
            if (!current || std::fabs(l.hit.lateral) < std::fabs(current->hit.lateral)) current = &l;
    }
    if (!current) {
        // Off the road or facing the wrong way: stop, then ask for a reset.
        lane_ = nullptr;
        Steer(input, 0);
        Pedals(false, speed > 0.5f);
        stuckTime_ += dt;
        if (stuckTime_ > kStuckSeconds && std::fabs(speed) < 1.0f) PressReset();
        Shifting(input);
        return;
    }
    lane_ = current->path;

    std::vector<Vec3> points;
    std::vector<float> along;
    LaneLine(current->path, current->hit.s, points, along);
    const float myLateral = current->hit.lateral;

    // Traffic along the lane line, relative to the followed lane.
    std::vector<Sighting> seen;
    if (traffic_) {
        for (const auto& carRef : traffic_->spawnList) {
            Engine::GameObject* car = carRef.get();
            if (!car || !car->activeInHierarchy()) continue;
            Vec3 p = car->transform().position();
            if (Engine::Distance(p, position) > kLookAlong + 10.0f) continue;
            LaneHit hit = ProjectOnPolyline(points, along, p);
            if (std::fabs(hit.dy) > kSameDeck || hit.distance > 12.0f) continue;
            auto* rb = car->GetComponent<Engine::Rigidbody>();
            float v = rb ? Engine::Dot(rb->velocity(), hit.direction) : 0.0f;
            float width = 2.0f, length = 4.5f;
            for (auto* box : car->GetComponentsInChildren<Engine::BoxCollider>()) {
                width = std::max(width, box->size().x);
                length = std::max(length, box->size().z);
            }
            Vec3 heading = car->transform().forward();
            float along = std::fabs(Engine::Dot(heading, hit.direction));
            float across = std::sqrt(std::max(0.0f, 1.0f - along * along));
            seen.push_back({hit.s, hit.lateral, v, across * length / 2 + along * width / 2,
                            along * length / 2 + across * width / 2});
        }
    }
    auto halfWidth = [&](const Sighting& c) { return c.halfWidth + kHalfWidth; };
    auto leadIn = [&](float laneLateral, float from) {
        const Sighting* lead = nullptr;
        for (const Sighting& c : seen)
            if (c.ahead > from && std::fabs(c.lateral - laneLateral) < halfWidth(c) && (!lead || c.ahead < lead->ahead))
                lead = &c;
        return lead;
    };
    auto safeSpeed = [&](const Sighting& c) {
        float gap = std::max(0.0f, c.ahead - c.halfLength - kHalfLength - kFollowMargin);
        return std::sqrt(std::max(0.0f, c.speed) * std::max(0.0f, c.speed) + 2 * kPlannedDeceleration * gap);
    };

    // Pass a slower car ahead: move to a neighbour lane with room. Sightings stay relative to the
    // lane line they were measured on; `followed` is where the followed lane lies on it.
    float followed = 0;
    float dropBack = settings_.cruiseSpeed;  // to fall in behind a car that holds the lane beside
    const Sighting* lead = leadIn(0.0f, -1.0f);
    const float leadSpeed = lead ? safeSpeed(*lead) : settings_.cruiseSpeed;
    if (lead && leadSpeed < settings_.cruiseSpeed && sinceLaneChange_ > kLaneChangeInterval && std::fabs(myLateral) < 1.2f) {
        const NearLane* best = nullptr;
        float bestOffset = 0, bestSpeed = leadSpeed + 3.0f;
        for (const NearLane& l : lanes) {
            float offset = myLateral - l.hit.lateral;  // that lane's place right of the followed one
            if (std::fabs(offset) < 2.0f || std::fabs(offset) > 5.5f) continue;
            const Sighting* beside = nullptr;
            float laneSpeed = settings_.cruiseSpeed;
            for (const Sighting& c : seen) {
                if (std::fabs(c.lateral - offset) >= halfWidth(c) + 0.3f) continue;
                float behind = 12.0f + std::max(0.0f, c.speed - speed) * 2.0f;
                if (c.ahead > -behind && c.ahead < c.halfLength + kHalfLength + 4.0f) {
                    beside = &c;
                    if (c.ahead > 0) laneSpeed = std::min(laneSpeed, c.speed);
                } else if (c.ahead > 0) {
                    laneSpeed = std::min(laneSpeed, safeSpeed(c));
                }
            }
            if (laneSpeed <= bestSpeed) continue;
            if (!beside) {
                best = &l;
                bestOffset = offset;
                bestSpeed = laneSpeed;
            } else if (beside->ahead > -3.0f) {
                dropBack = std::min(dropBack, beside->speed - 3.0f);
            }
        }
        if (best) {
            lane_ = best->path;
            followed = bestOffset;
            sinceLaneChange_ = 0;
            ++laneChanges_;
            dropBack = settings_.cruiseSpeed;
        }
    }

    // Speed: cruise, held back by whatever is ahead in the followed lane or in the car's own track.
    float target = dropBack;
    for (const Sighting& c : seen) {
        bool inFollowed = std::fabs(c.lateral - followed) < halfWidth(c);
        bool inTrack = std::fabs(c.lateral - myLateral) < halfWidth(c) + 0.2f;
        if (c.ahead > -1.0f && (inFollowed || inTrack)) target = std::min(target, safeSpeed(c));
    }

    // Held up at a standstill (wrecks leave the road only once the player is far away): look for a
    // gap across the carriageway wide enough for the car and creep through it.
    float squeezeOffset = 0;
    if (waitTime_ > kSqueezeAfter) {
        if (FindGap(lanes, seen, myLateral, squeezeOffset)) {
            target = kSqueezeSpeed;
            for (const Sighting& c : seen)
                if (c.ahead > 0 && c.ahead < c.halfLength + kHalfLength + 0.7f && std::fabs(c.lateral - myLateral) < c.halfWidth + 0.95f)
                    target = 0;  // nose to nose: no room left to turn into the gap
        } else {
            squeezeOffset = 0;
        }
        bool standing = false;
        for (const Sighting& c : seen) standing |= std::fabs(c.speed) < 2.0f && c.ahead > -kHalfLength && c.ahead < kSqueezeLook;
        if (!standing) waitTime_ = 0;
    }

    // Steering: pure pursuit toward a point ahead on the followed lane.
    const float lookAhead = squeezeOffset != 0 ? kSqueezeLookAhead : Engine::Clamp(8.0f + 0.7f * std::fabs(speed), 12.0f, 45.0f);
    if (lane_.get() != current->path) {
        for (const NearLane& l : lanes)
            if (l.path == lane_.get()) LaneLine(l.path, l.hit.s, points, along);
    }
    Vec3 aim = PointAhead(points, along, lookAhead) + RightOf(current->hit.direction) * squeezeOffset;
    Vec3 local = body_->transform().InverseTransformDirection(aim - position);
    float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
    float curvature = 2.0f * std::sin(alpha) / lookAhead;  // of the arc that reaches the aim point
    float wheelbase = steering_ && steering_->wheelbase > 0 ? steering_->wheelbase : 2.6f;
    float maxAngle = steering_ && steering_->maxSteerAngle > 0 ? steering_->maxSteerAngle : 30.0f;
    float geometric = std::atan(wheelbase * curvature) * Engine::kRad2Deg / maxAngle;
    // The tyres slip at speed, so the arc asks for more lock than its geometry: the yaw rate it
    // should give is compared with the one the car has, and the difference (and its sum) steers.
    float yawError = speed * curvature - Engine::Dot(body_->angularVelocity(), body_->transform().up());
    yawIntegral_ = Engine::Clamp(yawIntegral_ + yawError * dt, -0.3f, 0.3f);
    float angle = (geometric + kYawGain * yawError + kYawIntegralGain * yawIntegral_) * maxAngle;
    Steer(input, angle / maxAngle);

    Pedals(speed < target - 0.3f, speed > target + 2.0f);
    if (std::fabs(speed) < 2.0f && target < 3.0f)
        waitTime_ += dt;
    else if (speed > 5.0f)
        waitTime_ = 0;

    // A car that cannot move although the road is free, or that stands nose to nose with a wreck it
    // cannot steer around, asks for a reset (and comes back with room to turn).
    if (std::fabs(speed) < 1.0f && (target > 5.0f || (waitTime_ > kSqueezeAfter && target == 0))) {
        stuckTime_ += dt;
        if (stuckTime_ > kStuckSeconds) PressReset();
    } else {
        stuckTime_ = 0;
    }
    Shifting(input);
}

bool AutopilotDriver::FindGap(const std::vector<NearLane>& lanes, const std::vector<Sighting>& seen, float myLateral,
                              float& centre) const {
    // Lateral places relative to the followed lane line (right positive).
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const NearLane& l : lanes) {
        float offset = myLateral - l.hit.lateral;
        lo = std::min(lo, offset - kLaneHalfWidth - kShoulder);
        hi = std::max(hi, offset + kLaneHalfWidth + kShoulder);
    }
    std::vector<std::pair<float, float>> blocked;
    for (const Sighting& c : seen)
        if (c.ahead > -kHalfLength - c.halfLength && c.ahead < kSqueezeLook)
            blocked.emplace_back(c.lateral - c.halfWidth, c.lateral + c.halfWidth);
    std::sort(blocked.begin(), blocked.end());
    bool found = false;
    float from = lo;
    auto consider = [&](float a, float b) {
        if (b - a < kSqueezeWidth) return;
        float c = Engine::Clamp(myLateral, a + kSqueezeWidth / 2, b - kSqueezeWidth / 2);
        if (!found || std::fabs(c - myLateral) < std::fabs(centre - myLateral)) centre = c;
        found = true;
    };
    for (const auto& [a, b] : blocked) {
        if (a > from) consider(from, std::min(a, hi));
        from = std::max(from, b);
    }
    if (from < hi) consider(from, hi);
    return found;
}

void AutopilotDriver::Steer(Engine::Input& input, float steer) {
    steer = Engine::Clamp(steer, -1.0f, 1.0f);
    float reading = 0;
    if (std::fabs(steer) > kDeadZoneReading) {
        reading = steer;
        steerAccumulator_ = 0;
    } else {
        steerAccumulator_ += steer;
        if (steerAccumulator_ >= kDeadZoneReading / 2) {
            reading = kDeadZoneReading;
            steerAccumulator_ -= kDeadZoneReading;
        } else if (steerAccumulator_ <= -kDeadZoneReading / 2) {
            reading = -kDeadZoneReading;
            steerAccumulator_ += kDeadZoneReading;
        }
    }
    input.SetAcceleration({reading, 0, -1});
}

void AutopilotDriver::Pedals(bool gas, bool brake) {
    if (gas && brake) gas = false;
    if (gas != gasHeld_) gas ? tilt_->OnGasDown() : tilt_->OnGasUp();
    if (brake != brakeHeld_) brake ? tilt_->OnBrakeDown() : tilt_->OnBrakeUp();
    gasHeld_ = gas;
    brakeHeld_ = brake;
}

void AutopilotDriver::PressReset() {
    tilt_->OnResetButtonClicked();
    stuckTime_ = 0;
    yawIntegral_ = 0;  // the wait goes on: whatever held the car up is still ahead
    lane_ = nullptr;
}

void AutopilotDriver::Shifting(Engine::Input& input) {
    const int w = input.screenWidth(), h = input.screenHeight();
    const Vec3 middle{w * 0.5f, h * 0.5f, 0};
    if (swipeFramesLeft_ > 0) {
        if (--swipeFramesLeft_ == 0) input.SetPointer(false, swipeEnd_);
        return;
    }
    if (!drivetrain_ || (at_ && at_->enabled()) || controller_->isShifting() || sinceShift_ < 0.6f) return;
    const int gear = drivetrain_->gear();
    const float rpm = drivetrain_->rpm();
    int direction = 0;
    if (gear < 1) direction = 1;
    else if (gear < drivetrain_->maxGear() && rpm > 0.9f * drivetrain_->maxRpm) direction = 1;
    else if (gear > 1 && rpm < 0.42f * drivetrain_->maxRpm) direction = -1;
    if (direction == 0) return;
    // A quick vertical stroke of a third of the screen's shorter side.
    const float length = 0.3f * static_cast<float>(std::min(w, h));
    input.SetPointer(true, middle - Vec3{0, direction * length / 2, 0});
    swipeEnd_ = middle + Vec3{0, direction * length / 2, 0};
    swipeFramesLeft_ = kSwipeFrames;
    sinceShift_ = 0;
    ++swipes_;
}

}  // namespace Kestrel::App
