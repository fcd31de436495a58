#include "ui/title_camera.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_path_tracker.h"

namespace Kestrel {

using Corvid::Traffic::TrafficPath;
using Engine::Quat;
using Engine::Vec3;

void TitleCamera::OnStart() {
    tracker = GetComponent<Corvid::Traffic::TrafficPathTracker>();
    lastRotation = transform().rotation();
}

// Runs after the frame hooks, so the tracker's look-ahead point is this frame's.
void TitleCamera::OnAfterFrame() {
    if (!tracker) return;
    if (!tracker->path() || tracker->targetFinished()) PickNearestLane();

    Engine::Transform& t = transform();
    const float dt = runtime().time().deltaTime;
    const Vec3 aim = tracker->targetPointPosition() + Vec3::Up() * height + t.rotation() * offset;
    Quat desired = Engine::LookRotation(aim - t.position(), Vec3::Up());
    desired = Engine::Slerp(desired, lastRotation, rotationFeedbackFactor);
    // RotateTowards takes `desired` exactly within its dot-product tolerance of 0.999999 and
    // otherwise moves the allowed share of the angle along the unclamped slerp.
    t.set_rotation(Engine::RotateTowards(t.rotation(), desired, maxRotationDegreePerSecond * dt));
    t.set_position(t.position() + t.forward() * speed * dt);
    lastRotation = t.rotation();
}

// Nearest by the lane object's origin, not by the nearest point of the lane: the origin is where a
// lane starts, so the camera prefers lanes it is about to enter. With none in reach the camera
// flies on without a lane and searches again next frame.
void TitleCamera::PickNearestLane() {
    Engine::Runtime& rt = runtime();
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(rt);
    const Vec3 position = transform().position();
    std::vector<std::pair<float, TrafficPath*>> lanes;
    for (Engine::Collider* c : world.OverlapSphere(position, kLaneSearchRadius, rt.layers().NameToLayer("Everything"),
                                                   Engine::QueryTriggerInteraction::Collide)) {
        if (TrafficPath* lane = c->gameObject().GetComponent<TrafficPath>())
            lanes.emplace_back(Engine::Distance(position, lane->transform().position()), lane);
    }
    std::stable_sort(lanes.begin(), lanes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    tracker->ResetState();
    tracker->set_path(lanes.empty() ? nullptr : lanes.front().second);
}

}  // namespace Kestrel
