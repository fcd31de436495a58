#include "routing/player.h"

#include <algorithm>
#include <vector>

#include "core/program.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_pooling.h"
#include "vehicle/car_controller.h"

namespace Kestrel {

namespace {
// Checkpoints hang this far above where a relocated car's origin belongs.
constexpr float kRelocateDrop = 2.3f;        // m
// Traffic this close to the relocation point is taken away so the car does not land in it.
constexpr float kClearTrafficRadius = 20.0f;  // m
}  // namespace

void Player::OnStart() { body = GetComponent<Engine::Rigidbody>(); }

void Player::OnFrame() {
    const Engine::Vec3 car = transform().position();
    totalDistance_ = _totalDistance + (prevCheckpoint ? prevCheckpoint->Distance(car) : 0.0f);
    if (prevCheckpoint && Engine::Distance(prevCheckpoint->position(), car) > forceRespawnDistanceToLastCheckpoint)
        Relocate();
}

void Player::OnTriggerBegin(Engine::Collider& other) {
    auto* cp = other.gameObject().GetComponent<Corvid::Routing::Checkpoint>();
    if (!cp || prevCol == &other || prevPrevCol == &other) return;

    if (prevCol) {
        if (measuringDistance_ && prevCheckpoint) {
            const float d = prevCheckpoint->Distance(cp->position());
            _totalDistance += d;
            if (Program* program = Program::global()) program->saveData().mileage += d;
        }
        if (prevPrevCol) prevPrevCol->set_isTrigger(true);
        prevCol->set_isTrigger(false);  // the barrier behind the car
    }
    prevPrevCol = prevCol;
    prevCol = &other;
    prevCheckpoint = cp;
}

void Player::Relocate() {
    if (!prevCheckpoint) return;
    const Engine::Vec3 target = prevCheckpoint->position();
    transform().SetPositionAndRotation(target - Engine::Vec3::Up() * kRelocateDrop,
                                       Engine::LookRotation(prevCheckpoint->direction(), Engine::Vec3::Up()));
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(runtime());
    // The body takes the new pose now, not at the start of the next step.
    world.SyncTransforms();
    if (body) {
        body->set_velocity(Engine::Vec3::Zero());
        body->set_angularVelocity(Engine::Vec3::Zero());
    }
    if (carController) carController->Shift(1);
    ++relocationCount_;

    const int traffic = runtime().layers().GetMask({"Traffic"});
    std::vector<Engine::GameObject*> cleared;
    // Every car close to the spot, and the wrecks anywhere within the relocation distance. A car
    // held up by a pile of wrecks is within that reach of its last checkpoint, and so is the near
    // end of the pile; the pool retires wrecks only far from the car, so a pile it cannot get past
    // would block the road for good.
    const auto clear = [&](float radius, bool wrecksOnly) {
        for (Engine::Collider* c : world.OverlapSphere(target, radius, traffic, Engine::QueryTriggerInteraction::Ignore)) {
            // A traffic car's boxes may sit on child objects of the one carrying its behaviour; a
            // car with several boxes in reach is handed back once.
            TrafficMove* move = c->GetComponentInParent<TrafficMove>();
            if (!move || (wrecksOnly && !move->isDead())) continue;
            Engine::GameObject* car = &move->gameObject();
            if (std::find(cleared.begin(), cleared.end(), car) == cleared.end()) cleared.push_back(car);
        }
    };
    clear(kClearTrafficRadius, false);
    clear(forceRespawnDistanceToLastCheckpoint, true);
    if (!trafficPooling) return;
    for (Engine::GameObject* car : cleared) trafficPooling->ClearTraffic(*car);
}

}  // namespace Kestrel
