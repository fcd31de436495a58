#include "app/autopilot_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autopilot_tuning.h"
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

struct AutopilotDriver::CarState {
    Vec3 position, forward, velocity;
    float speed;  // along the car's forward axis
};

struct AutopilotDriver::LaneLinePoints {
    std::vector<Vec3> points;
    std::vector<float> along;  // each point's distance along the lane from the car
};

struct AutopilotDriver::PassingPlan {
    float followed = 0;  // where the followed lane lies right of the lane line the cars were sighted on
    float dropBack;      // the speed to fall in behind a car that holds the lane beside
};

struct AutopilotDriver::Squeeze {
    float target;      // the speed, lowered to creep through a gap or to stop nose to nose
    float offset = 0;  // m right of the lane line to aim through; 0 when not squeezing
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

using Sighting = AutopilotDriver::Sighting;

// How far across from a sighted car's line the player's car touches it.
float TouchingWidth(const Sighting& c) { return c.halfWidth + kAutopilotTuning.halfWidth; }

// The nearest car ahead of `from` whose width covers the line `laneLateral` right of the lane line.
const Sighting* LeadIn(const std::vector<Sighting>& seen, float laneLateral, float from) {
    const Sighting* lead = nullptr;
    for (const Sighting& c : seen)
        if (c.ahead > from && std::fabs(c.lateral - laneLateral) < TouchingWidth(c) && (!lead || c.ahead < lead->ahead))
            lead = &c;
    return lead;
}

// The speed from which the planned deceleration stops a bumper gap behind `c`, moving at its speed.
float SafeSpeed(const Sighting& c) {
    const AutopilotTuning& k = kAutopilotTuning;
    float gap = std::max(0.0f, c.ahead - c.halfLength - k.halfLength - k.followMargin);
    return std::sqrt(std::max(0.0f, c.speed) * std::max(0.0f, c.speed) + 2 * k.plannedDeceleration * gap);
}

}  // namespace

AutopilotDriver::AutopilotDriver(Engine::Runtime& runtime, AutopilotSettings settings)
    : runtime_(runtime), settings_(settings), title_(settings.mode, kAutopilotTuning.titleLookSeconds) {}

void AutopilotDriver::Poll(Engine::Input& input) {
    const float dt = runtime_.time().deltaTime;
    input.SetScreenSize(kAutopilotTuning.screenWidth, kAutopilotTuning.screenHeight);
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
    carShapes_.clear();  // a new game: new cars
    lane_ = nullptr;
    return game_ && tilt_ && body_ && controller_;
}

// ---------------------------------------------------------------- the lane line

std::vector<AutopilotDriver::NearLane> AutopilotDriver::CarriagewayLanes(Vec3 position, Vec3 forward) const {
    const AutopilotTuning& k = kAutopilotTuning;
    std::vector<NearLane> lanes;
    if (!highway_) return lanes;
    for (const auto& piece : highway_->usedPieces()) {
        if (!piece) continue;
        for (const auto& pathRef : piece->trafficPaths()) {
            TrafficPath* path = pathRef.get();
            if (!path || !path->isActiveAndEnabled() || path->numOfWaypoints() < 2) continue;
            Vec3 first = path->GetWaypoint(0), last = path->GetWaypoint(path->numOfWaypoints() - 1);
            if (Engine::Distance(position, first) + Engine::Distance(position, last) > path->length() + k.laneSearchSlack)
                continue;
            LaneHit hit = ProjectOnPath(*path, position);
            if (std::fabs(hit.dy) > k.sameDeck || Engine::Dot(hit.direction, forward) < k.alongTheCar) continue;
            if (hit.s < -k.laneEndSlack || hit.s > path->length() + k.laneEndSlack) continue;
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
    float bestDistance = kAutopilotTuning.seamGap;
    for (const auto& piece : highway_->usedPieces()) {
        if (!piece) continue;
        for (const auto& pathRef : piece->trafficPaths()) {
            TrafficPath* p = pathRef.get();
            if (!p || p == &path || !p->isActiveAndEnabled() || p->numOfWaypoints() < 2) continue;
            Vec3 start = p->GetWaypoint(0);
            float d = Engine::Distance(start, end);
            if (d >= bestDistance) continue;
            if (Engine::Dot((p->GetWaypoint(1) - start).Normalized(), dir) < kAutopilotTuning.alongTheCar) continue;
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

void AutopilotDriver::LaneLine(TrafficPath* path, float s, LaneLinePoints& line) const {
    // Waypoints from lookBehind before the car to lookAlong after it, across piece seams, with the
    // distance of each from the car's place on the lane.
    const AutopilotTuning& k = kAutopilotTuning;
    line.points.clear();
    line.along.clear();
    float offset = -s;  // distance of the current path's start from the car
    int guard = 0;
    for (TrafficPath* p = path; p && offset < k.lookAlong && guard < k.maxLanesAhead; p = Successor(*p), ++guard) {
        for (int i = 0; i < p->numOfWaypoints(); ++i) {
            float d = offset + p->distances[i];
            if (d < -k.lookBehind && i + 1 < p->numOfWaypoints() && offset + p->distances[i + 1] < -k.lookBehind) continue;
            if (!line.points.empty() && Engine::Distance(line.points.back(), p->GetWaypoint(i)) < k.seamTwin) continue;
            line.points.push_back(p->GetWaypoint(i));
            line.along.push_back(d);
            if (d > k.lookAlong) break;
        }
        offset += p->length();
    }
}

Vec3 AutopilotDriver::PointAhead(const LaneLinePoints& line, float ahead) const {
    const std::vector<Vec3>& points = line.points;
    const std::vector<float>& along = line.along;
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

// ---------------------------------------------------------------- driving, step by step

void AutopilotDriver::Drive(Engine::Input& input, float dt) {
    if (!FindCar()) return;
    sinceLaneChange_ += dt;
    sinceShift_ += dt;
    if (game_->state() != GameState::On || !tilt_->enabled()) {
        WhileControlsAreOff(input);
        return;
    }
    const Vec3 forward = body_->transform().forward();
    const Vec3 velocity = body_->velocity();
    const CarState car{body_->position(), forward, velocity, Engine::Dot(velocity, forward)};

    // 1. The lane.
    const std::vector<NearLane> lanes = CarriagewayLanes(car.position, car.forward);
    const NearLane* current = FollowedLane(lanes);
    if (!current) {
        OffTheRoad(input, car, dt);
        return;
    }
    lane_ = current->path;
    LaneLinePoints line;
    LaneLine(current->path, current->hit.s, line);
    const float myLateral = current->hit.lateral;

    // 2.-5. Traffic, passing, speed and squeezing past.
    const std::vector<Sighting> seen = SightTraffic(line, car.position);
    const PassingPlan plan = PlanPassing(lanes, seen, myLateral, car.speed);
    const Squeeze squeeze = PlanSqueeze(lanes, seen, myLateral, PlanSpeed(seen, plan, myLateral));

    // 6. and 7.
    SteerAlongLane(input, car, *current, lanes, line, squeeze.offset, dt);
    KeepPace(car, squeeze.target, dt);
    GetUnstuck(car, squeeze.target, dt);
    Shifting(input);
}

void AutopilotDriver::WhileControlsAreOff(Engine::Input& input) {
    // The controls ignore everything while they are off; buttons count as released then.
    gasHeld_ = brakeHeld_ = false;
    yawIntegral_ = 0;
    Steer(input, 0);
}

const AutopilotDriver::NearLane* AutopilotDriver::FollowedLane(const std::vector<NearLane>& lanes) const {
    // Keep the lane, hand it on at the seam, or take the nearest one.
    const NearLane* current = nullptr;
    for (const NearLane& l : lanes)
        if (l.path == lane_.get()) current = &l;
    if (current && current->hit.s > current->path->length()) {
        TrafficPath* next = Successor(*current->path);
        current = nullptr;
        for (const NearLane& l : lanes)
            if (l.path == next) current = &l;
    }
    if (!current || std::fabs(current->hit.lateral) > kAutopilotTuning.laneLostDistance) {
        current = nullptr;
        for (const NearLane& l : lanes)
            if (!current || std::fabs(l.hit.lateral) < std::fabs(current->hit.lateral)) current = &l;
    }
    return current;
}

void AutopilotDriver::OffTheRoad(Engine::Input& input, const CarState& car, float dt) {
    // Off the road or facing the wrong way: stop, then ask for a reset.
    lane_ = nullptr;
    Steer(input, 0);
    Pedals(false, car.speed > kAutopilotTuning.offRoadBrakeSpeed);
    stuckTime_ += dt;
    if (stuckTime_ > kAutopilotTuning.stuckSeconds && std::fabs(car.speed) < kAutopilotTuning.stuckSpeed) PressReset();
    Shifting(input);
}

const AutopilotDriver::CarShape& AutopilotDriver::ShapeOf(const Engine::GameObject& car) const {
    for (const auto& [object, shape] : carShapes_)
        if (object.get() == &car) return shape;
    const AutopilotTuning& k = kAutopilotTuning;
    CarShape shape{k.defaultCarWidth, k.defaultCarLength, car.GetComponent<Engine::Rigidbody>()};
    for (auto* box : car.GetComponentsInChildren<Engine::BoxCollider>()) {
        shape.width = std::max(shape.width, box->size().x);
        shape.length = std::max(shape.length, box->size().z);
    }
    carShapes_.emplace_back(Engine::Ref<Engine::GameObject>(const_cast<Engine::GameObject*>(&car)), shape);
    return carShapes_.back().second;
}

std::vector<AutopilotDriver::Sighting> AutopilotDriver::SightTraffic(const LaneLinePoints& line, Vec3 position) const {
    // Traffic along the lane line, relative to the followed lane.
    const AutopilotTuning& k = kAutopilotTuning;
    std::vector<Sighting> seen;
    if (!traffic_) return seen;
    for (const auto& carRef : traffic_->spawnList) {
        Engine::GameObject* other = carRef.get();
        if (!other || !other->activeInHierarchy()) continue;
        Vec3 p = other->transform().position();
        if (Engine::Distance(p, position) > k.lookAlong + k.sightingReach) continue;
        LaneHit hit = ProjectOnPolyline(line.points, line.along, p);
        if (std::fabs(hit.dy) > k.sameDeck || hit.distance > k.sightingOffLine) continue;
        const CarShape& shape = ShapeOf(*other);
        const Engine::Rigidbody* rb = shape.body.get();
        float v = rb ? Engine::Dot(rb->velocity(), hit.direction) : 0.0f;
        const float width = shape.width, length = shape.length;
        Vec3 heading = other->transform().forward();
        float alongLane = std::fabs(Engine::Dot(heading, hit.direction));
        float across = std::sqrt(std::max(0.0f, 1.0f - alongLane * alongLane));
        seen.push_back({hit.s, hit.lateral, v, across * length / 2 + alongLane * width / 2,
                        alongLane * length / 2 + across * width / 2});
    }
    return seen;
}

AutopilotDriver::PassingPlan AutopilotDriver::PlanPassing(const std::vector<NearLane>& lanes,
                                                          const std::vector<Sighting>& seen, float myLateral,
                                                          float speed) {
    // Pass a slower car ahead: move to a neighbour lane with room. Sightings stay relative to the
    // lane line they were measured on; `followed` is where the followed lane lies on it.
    const AutopilotTuning& k = kAutopilotTuning;
    PassingPlan plan{0, settings_.cruiseSpeed};
    const Sighting* lead = LeadIn(seen, 0.0f, k.behindTolerance);
    const float leadSpeed = lead ? SafeSpeed(*lead) : settings_.cruiseSpeed;
    if (!(lead && leadSpeed < settings_.cruiseSpeed && sinceLaneChange_ > k.laneChangeInterval &&
          std::fabs(myLateral) < k.passFromLateral))
        return plan;
    const NearLane* best = nullptr;
    float bestOffset = 0, bestSpeed = leadSpeed + k.passingGain;
    for (const NearLane& l : lanes) {
        float offset = myLateral - l.hit.lateral;  // that lane's place right of the followed one
        if (std::fabs(offset) < k.neighbourNearest || std::fabs(offset) > k.neighbourFarthest) continue;
        const Sighting* beside = nullptr;
        float laneSpeed = settings_.cruiseSpeed;
        for (const Sighting& c : seen) {
            if (std::fabs(c.lateral - offset) >= TouchingWidth(c) + k.besideRoom) continue;
            float behind = k.besideBehind + std::max(0.0f, c.speed - speed) * k.besideClosingTime;
            if (c.ahead > -behind && c.ahead < c.halfLength + k.halfLength + k.besideAhead) {
                beside = &c;
                if (c.ahead > 0) laneSpeed = std::min(laneSpeed, c.speed);
            } else if (c.ahead > 0) {
                laneSpeed = std::min(laneSpeed, SafeSpeed(c));
            }
        }
        if (laneSpeed <= bestSpeed) continue;
        if (!beside) {
            best = &l;
            bestOffset = offset;
            bestSpeed = laneSpeed;
        } else if (beside->ahead > k.dropBackAlongside) {
            plan.dropBack = std::min(plan.dropBack, beside->speed - k.dropBackSpeed);
        }
    }
    if (best) {
        lane_ = best->path;
        plan.followed = bestOffset;
        sinceLaneChange_ = 0;
        ++laneChanges_;
        plan.dropBack = settings_.cruiseSpeed;
    }
    return plan;
}

float AutopilotDriver::PlanSpeed(const std::vector<Sighting>& seen, const PassingPlan& plan, float myLateral) const {
    // Cruise, held back by whatever is ahead in the followed lane or in the car's own track.
    float target = plan.dropBack;
    for (const Sighting& c : seen) {
        bool inFollowed = std::fabs(c.lateral - plan.followed) < TouchingWidth(c);
        bool inTrack = std::fabs(c.lateral - myLateral) < TouchingWidth(c) + kAutopilotTuning.trackMargin;
        if (c.ahead > kAutopilotTuning.behindTolerance && (inFollowed || inTrack)) target = std::min(target, SafeSpeed(c));
    }
    return target;
}

AutopilotDriver::Squeeze AutopilotDriver::PlanSqueeze(const std::vector<NearLane>& lanes,
                                                      const std::vector<Sighting>& seen, float myLateral,
                                                      float target) {
    // Held up at a standstill (wrecks leave the road only once the player is far away): look for a
    // gap across the carriageway wide enough for the car and creep through it.
    const AutopilotTuning& k = kAutopilotTuning;
    Squeeze squeeze{target};
    if (!(waitTime_ > k.squeezeAfter)) return squeeze;
    if (FindGap(lanes, seen, myLateral, squeeze.offset)) {
        squeeze.target = k.squeezeSpeed;
        for (const Sighting& c : seen)
            if (c.ahead > 0 && c.ahead < c.halfLength + k.halfLength + k.noseRoom &&
                std::fabs(c.lateral - myLateral) < c.halfWidth + k.noseWidth)
                squeeze.target = 0;  // nose to nose: no room left to turn into the gap
    } else {
        squeeze.offset = 0;
    }
    bool standing = false;
    for (const Sighting& c : seen)
        standing |= std::fabs(c.speed) < k.standingSpeed && c.ahead > -k.halfLength && c.ahead < k.squeezeLook;
    if (!standing) waitTime_ = 0;
    return squeeze;
}

void AutopilotDriver::SteerAlongLane(Engine::Input& input, const CarState& car, const NearLane& current,
                                     const std::vector<NearLane>& lanes, LaneLinePoints& line, float squeezeOffset,
                                     float dt) {
    // Pure pursuit toward a point ahead on the followed lane.
    const AutopilotTuning& k = kAutopilotTuning;
    const float lookAhead = squeezeOffset != 0 ? k.squeezeLookAhead
                                               : Engine::Clamp(k.lookAheadBase + k.lookAheadPerSpeed * std::fabs(car.speed),
                                                               k.lookAheadMin, k.lookAheadMax);
    if (lane_.get() != current.path) {
        for (const NearLane& l : lanes)
            if (l.path == lane_.get()) LaneLine(l.path, l.hit.s, line);
    }
    Vec3 aim = PointAhead(line, lookAhead) + RightOf(current.hit.direction) * squeezeOffset;
    Vec3 local = body_->transform().InverseTransformDirection(aim - car.position);
    float alpha = std::atan2(local.x, std::max(local.z, k.nearestAim));
    float curvature = 2.0f * std::sin(alpha) / lookAhead;  // of the arc that reaches the aim point
    float wheelbase = steering_ && steering_->wheelbase > 0 ? steering_->wheelbase : k.fallbackWheelbase;
    float maxAngle = steering_ && steering_->maxSteerAngle > 0 ? steering_->maxSteerAngle : k.fallbackMaxAngle;
    float geometric = std::atan(wheelbase * curvature) * Engine::kRad2Deg / maxAngle;
    // The tyres slip at speed, so the arc asks for more lock than its geometry: the yaw rate it
    // should give is compared with the one the car has, and the difference (and its sum) steers.
    float yawError = car.speed * curvature - Engine::Dot(body_->angularVelocity(), body_->transform().up());
    yawIntegral_ = Engine::Clamp(yawIntegral_ + yawError * dt, -k.yawIntegralLimit, k.yawIntegralLimit);
    float angle = (geometric + k.yawGain * yawError + k.yawIntegralGain * yawIntegral_) * maxAngle;
    Steer(input, angle / maxAngle);
}

void AutopilotDriver::KeepPace(const CarState& car, float target, float dt) {
    const AutopilotTuning& k = kAutopilotTuning;
    Pedals(car.speed < target - k.gasBelow, car.speed > target + k.brakeAbove);
    if (std::fabs(car.speed) < k.waitingSpeed && target < k.waitingTarget)
        waitTime_ += dt;
    else if (car.speed > k.movingOnSpeed)
        waitTime_ = 0;
}

void AutopilotDriver::GetUnstuck(const CarState& car, float target, float dt) {
    // A car that cannot move although it means to (a free road, or a gap it creeps toward while it
    // is wedged among wrecks), or that stands nose to nose with a wreck it cannot steer around,
    // asks for a reset (and comes back with room to turn).
    const AutopilotTuning& k = kAutopilotTuning;
    const bool standing = std::fabs(car.speed) < k.stuckSpeed;
    if (standing && (target > k.waitingTarget || (waitTime_ > k.squeezeAfter && target == 0))) {
        stuckTime_ += dt;
        if (stuckTime_ > k.stuckSeconds) PressReset();
    } else {
        stuckTime_ = 0;
    }
    // Whatever the plan says, a car that has not moved for this long is not going to: traffic never
    // stops of itself, so only wrecks hold it, and they pile up behind one another meanwhile.
    standstillTime_ = standing ? standstillTime_ + dt : 0.0f;
    if (standstillTime_ > k.standstillSeconds) PressReset();
}

bool AutopilotDriver::FindGap(const std::vector<NearLane>& lanes, const std::vector<Sighting>& seen, float myLateral,
                              float& centre) const {
    // Lateral places relative to the followed lane line (right positive).
    const AutopilotTuning& k = kAutopilotTuning;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const NearLane& l : lanes) {
        float offset = myLateral - l.hit.lateral;
        lo = std::min(lo, offset - k.laneHalfWidth - k.shoulder);
        hi = std::max(hi, offset + k.laneHalfWidth + k.shoulder);
    }
    std::vector<std::pair<float, float>> blocked;
    for (const Sighting& c : seen)
        if (c.ahead > -k.halfLength - c.halfLength && c.ahead < k.squeezeLook)
            blocked.emplace_back(c.lateral - c.halfWidth, c.lateral + c.halfWidth);
    std::sort(blocked.begin(), blocked.end());
    bool found = false;
    float from = lo;
    auto consider = [&](float a, float b) {
        if (b - a < k.squeezeWidth) return;
        float c = Engine::Clamp(myLateral, a + k.squeezeWidth / 2, b - k.squeezeWidth / 2);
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

// ---------------------------------------------------------------- the controls a player has

void AutopilotDriver::Steer(Engine::Input& input, float steer) {
    const float deadZone = kAutopilotTuning.deadZoneReading;
    steer = Engine::Clamp(steer, -1.0f, 1.0f);
    float reading = 0;
    if (std::fabs(steer) > deadZone) {
        reading = steer;
        steerAccumulator_ = 0;
    } else {
        steerAccumulator_ += steer;
        if (steerAccumulator_ >= deadZone / 2) {
            reading = deadZone;
            steerAccumulator_ -= deadZone;
        } else if (steerAccumulator_ <= -deadZone / 2) {
            reading = -deadZone;
            steerAccumulator_ += deadZone;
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
    stuckTime_ = standstillTime_ = 0;
    yawIntegral_ = 0;  // the wait goes on: whatever held the car up is still ahead
    lane_ = nullptr;
}

void AutopilotDriver::Shifting(Engine::Input& input) {
    const AutopilotTuning& k = kAutopilotTuning;
    const int w = input.screenWidth(), h = input.screenHeight();
    const Vec3 middle{w * 0.5f, h * 0.5f, 0};
    if (swipeFramesLeft_ > 0) {
        if (--swipeFramesLeft_ == 0) input.SetPointer(false, swipeEnd_);
        return;
    }
    if (!drivetrain_ || (at_ && at_->enabled()) || controller_->isShifting() || sinceShift_ < k.shiftPause) return;
    const int gear = drivetrain_->gear();
    const float rpm = drivetrain_->rpm();
    int direction = 0;
    if (gear < 1) direction = 1;
    else if (gear < drivetrain_->maxGear() && rpm > k.shiftUpRpm * drivetrain_->maxRpm) direction = 1;
    else if (gear > 1 && rpm < k.shiftDownRpm * drivetrain_->maxRpm) direction = -1;
    if (direction == 0) return;
    // A quick vertical stroke across the middle of the screen.
    const float length = k.swipeLength * static_cast<float>(std::min(w, h));
    input.SetPointer(true, middle - Vec3{0, direction * length / 2, 0});
    swipeEnd_ = middle + Vec3{0, direction * length / 2, 0};
    swipeFramesLeft_ = k.swipeFrames;
    sinceShift_ = 0;
    ++swipes_;
}

}  // namespace Kestrel::App
