#include "traffic/traffic_move.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

using Corvid::Traffic::TrafficPath;
using Engine::Quat;
using Engine::Vec3;

namespace {

// Angle between two rotations in degrees, with near-identical ones taken as equal so that a
// settled heading does not jitter through a tiny slerp.
float TurnAngle(Quat a, Quat b) {
    const float d = std::min(std::fabs(Engine::Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Engine::kRad2Deg;
}

Quat TurnTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = TurnAngle(from, to);
    if (angle == 0.0f) return to;
    return Engine::Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

// A car sliding on the deck loses speed to the solver's friction (0.5 on either side, multiplied)
// under its weight on the road every step; a car off the road loses the same, so that it keeps
// the pace it would have had on it.
constexpr float kDeckFriction = 0.25f;

// A car in service closer to the player than kOnRoadDistance drives on the road's contacts; one
// farther than kOffRoadDistance may run along its lane without them. The gap keeps a car near the
// edge from switching back and forth. At 120 m a car is a few pixels tall on screen, and the
// player closes 120 m in well over a second.
constexpr float kOnRoadDistance = 120.0f;   // m
constexpr float kOffRoadDistance = 150.0f;  // m
// A car with anything in its obstacle sensing's reach keeps the road: cars in a queue may touch,
// and how a touch ends (a wreck or not) depends on the road holding them. It leaves it after this
// many steps of a free road, so that a gap at the edge of the reach does not switch it every step.
constexpr int kClearSteps = 50;

}  // namespace

void TrafficMove::SetPath(TrafficPath& trafficPath, float currentProgressDistance) {
    tracker->ResetState();
    tracker->set_path(&trafficPath);
    tracker->set_progressDistance(currentProgressDistance);
}

void TrafficMove::OnCreate() {
    tracker = GetComponent<Corvid::Traffic::TrafficPathTracker>();
    rigidbody = GetComponent<Engine::Rigidbody>();
    if (!rigidbody) return;
    rigidbody->set_centerOfMass(rigidbody->centerOfMass() + centerOfMassOffset);
    rigidbody->set_inertiaTensor(Engine::Scale(rigidbody->inertiaTensor(), inertiaTensorMultiplier));
}

void TrafficMove::OnEnable() {
    if (offRoad_) SetOffRoad(false);  // back in service on the road until it is seen to be far
    distant_ = false;
    clearSteps_ = 0;
    if (rigidbody) rigidbody->set_maxAngularVelocity(maxAngularVelocity);
    lastRotation = transform().rotation();
    isDead_ = false;
}

void TrafficMove::OnFrame() { timer += runtime().time().deltaTime; }

void TrafficMove::CacheLayers() {
    const Engine::Layers& layers = runtime().layers();
    trafficLayer_ = layers.NameToLayer("Traffic");
    roadLayer_ = layers.NameToLayer("Road");
    roadRailLayer_ = layers.NameToLayer("RoadRail");
    obstacleMask_ = layers.GetMask({"Traffic", "Player"});
    everythingMask_ = layers.NameToLayer("Everything");
    roadMask_ = layers.GetMask({"Road", "RoadRail", "Joint"});
    layersCached_ = true;
}

void TrafficMove::FindNextLane() {
    const Vec3 position = transform().position();
    const Vec3 forward = transform().forward();
    Engine::PhysicsWorld& world = Physics();
    candidates_.clear();
    for (Engine::Collider* c : world.OverlapSphere(position, 6.0f, everythingMask_, Engine::QueryTriggerInteraction::Collide)) {
        TrafficPath* lane = c->gameObject().GetComponent<TrafficPath>();
        if (!lane) continue;
        if (Engine::Angle(lane->GetPathDirection(0.01f), forward) >= 60.0f) continue;
        candidates_.push_back({lane, Engine::Distance(position, lane->transform().position())});
    }
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (!candidates_.empty())
        SetPath(*candidates_.front().lane, 0.0f);
    else
        tracker->ResetState();
}

float TrafficMove::ObstacleBlend() const {
    const Vec3 position = transform().position();
    const Vec3 forward = transform().forward();
    const Vec3 origin = position + transform().up() * 0.25f - forward * 1.5f;
    const auto hits =
        Physics().SphereCastAll(origin, 0.7f, forward, 15.0f, obstacleMask_, Engine::QueryTriggerInteraction::Ignore);
    bool any = false;
    float nearest = 0;
    for (const Engine::RaycastHit& hit : hits) {
        if (hit.rigidbody == rigidbody.get()) continue;
        const float d = Engine::Distance(position, hit.point);
        if (!any || d < nearest) nearest = d;
        any = true;
    }
    return any ? Engine::Clamp01((16.0f - nearest) / 15.0f) : 0.0f;
}

void TrafficMove::SetOffRoad(bool offRoad) {
    offRoad_ = offRoad;
    rigidbody->set_useGravity(!offRoad);
    rigidbody->set_excludeLayers(offRoad ? roadMask_ : 0);
    // The road's contacts would have damped any spin; off the road the heading is all there is.
    if (offRoad) rigidbody->set_angularVelocity(Vec3::Zero());
}

bool TrafficMove::StandsOnLane(float maxHeightGap) {
    const TrafficPath& lane = *tracker->path();
    // The chain takes pieces behind the player out of use, and their decks from under the cars on
    // them; the lanes stay where they were, switched off.
    if (!lane.isActiveAndEnabled()) return false;
    const float progress = tracker->progressDistance();
    lane.GetPathPose(progress, laneAt_, laneAlong_);
    const Vec3 rel = rigidbody->position() - laneAt_;
    const float along = Engine::Dot(rel, laneAlong_);
    const Vec3 off = rel - laneAlong_ * along;
    // Within a lane's width of it, and its height: a car that has left it, or whose piece has been
    // put somewhere else, drives on the road.
    return std::fabs(along) < 10.0f && Vec3{off.x, 0, off.z}.Length() < 2.0f && std::fabs(off.y) < maxHeightGap;
}

Vec3 TrafficMove::OffRoadVelocity(Quat r, float v, float step, Vec3 gravity) const {
    // Weight on the road: the extra gravity less the road's lift.
    const float weight = gravity.Length() * gravityMultiplier * 0.8f;
    const Vec3 forward = r.Forward() * std::max(v - kDeckFriction * weight * step, 0.0f);
    // Up or down along the car's own up axis so that the step ends with the car's origin on the
    // lane, where it rests on the deck.
    const Vec3 position = rigidbody->position();
    const float along = Engine::Dot(position - laneAt_, laneAlong_) + Engine::Dot(forward, laneAlong_) * step;
    const float climb = (laneAt_.y + laneAlong_.y * along - position.y) / step - forward.y;
    const Vec3 up = r.Up();
    return up.y > 0.1f ? forward + up * (climb / up.y) : forward;
}

void TrafficMove::OnPhysicsStep() {
    if (!rigidbody || !tracker) return;
    if (!layersCached_) CacheLayers();
    const float step = runtime().time().fixedDeltaTime;
    const Vec3 gravity = Physics().gravity();

    if (!tracker->path() || tracker->finished()) FindNextLane();

    if (player_) {
        const float d = Engine::Distance(rigidbody->position(), player_->transform().position());
        distant_ = d > (distant_ ? kOnRoadDistance : kOffRoadDistance);
    }
    // Only a car driving on its lane leaves the road: a wreck, a car without a lane or one that
    // has fallen off its lane's deck needs the road's contacts (or their absence).
    bool offRoad = distant_ && tracker->path() && !isDead_ && clearSteps_ >= kClearSteps;
    if (offRoad) offRoad = StandsOnLane(offRoad_ ? 0.5f : 0.25f);
    if (offRoad != offRoad_) SetOffRoad(offRoad);
    // Off the road, gravity and the road's support cancel: the lane holds the car's height.
    if (!offRoad_) rigidbody->AddForce(gravity * (rigidbody->mass() * (gravityMultiplier - 1.0f)));

    if (tracker->path() && !isDead_) {
        const float b = ObstacleBlend();
        clearSteps_ = b > 0 ? 0 : std::min(clearSteps_ + 1, kClearSteps);
        const float v = maxSpeed + (minSpeed - maxSpeed) * b;
        Quat q = Engine::LookRotation(tracker->targetPointPosition() - rigidbody->position(), Vec3::Up());
        q = Engine::Slerp(q, lastRotation, rotationFeedbackFactor);
        const Quat r = TurnTowards(rigidbody->rotation(), q, maxRotationDegree * step);
        transform().set_rotation(r);
        if (offRoad_) {
            rigidbody->set_velocity(OffRoadVelocity(r, v, step, gravity));
        } else {
            // Forward and sideways speed snap to the wanted value; vertical motion is left to
            // gravity and the road so that the car follows slopes through its contacts.
            Vec3 change = Engine::Inverse(r) * (r.Forward() * v - rigidbody->velocity());
            change.y *= 0.02f;
            rigidbody->AddForce(r * change, Engine::ForceMode::VelocityChange);
        }
        missingCount = 0;
        lastRotation = q;
    }

    if (!tracker->path()) {
        ++missingCount;
        if (missingCount >= 6) isDead_ = true;
    }
}

void TrafficMove::OnContactBegin(const Engine::Collision& collision) {
    if (!rigidbody) return;
    if (!layersCached_) CacheLayers();
    const Vec3 impulse = collision.impulse;
    const float j = impulse.Length();
    const bool fromPlayer = collision.rigidbody && collision.rigidbody->gameObject().CompareTag("Player");
    if (fromPlayer && j > 1400.0f) {
        isDead_ = true;
        if (j > 5000.0f) {
            // A hard hit throws the wreck off and spins it, the more the harder the hit.
            const float a = 1.0f - 5000.0f / j;
            rigidbody->set_velocity(rigidbody->velocity() - impulse * (a * 1.5f / rigidbody->mass()));
            Engine::Random& random = runtime().random();
            const float r1 = random.Range(-1.0f, 1.0f);
            const float r2 = random.Range(-1.0f, 1.0f);
            const float r3 = random.Range(-3.0f, 3.0f);
            rigidbody->set_maxAngularVelocity(10.0f);
            rigidbody->AddTorque(transform().rotation() * (Vec3{r1, r2, r3} * (a * 3000.0f)), Engine::ForceMode::Impulse);
        }
        return;
    }
    const int otherLayer = collision.gameObject ? collision.gameObject->layer : -1;
    if (j > 1500.0f && otherLayer == trafficLayer_)
        isDead_ = true;
    else if (timer > invincibleTime && j > 2000.0f && otherLayer == roadRailLayer_)
        isDead_ = true;
    else if (timer > invincibleTime && j > 20000.0f)
        isDead_ = true;
}

void TrafficMove::OnContactStay(const Engine::Collision& collision) {
    if (!rigidbody || !tracker) return;
    if (!layersCached_) CacheLayers();
    if (!tracker->path() || isDead_) return;
    if (!collision.gameObject || collision.gameObject->layer != roadLayer_) return;
    const Vec3 gravity = Physics().gravity();
    rigidbody->AddForce(gravity * (-0.2f * gravityMultiplier * rigidbody->mass()));
}

}  // namespace Kestrel
