/*
 * Traffic cars circulate between two lists: availables holds the inactive ones, spawnList those on
 * the road. OnCreate fills the first. The timer in OnFrame and SpawnTrafficWithDelay start
 * sequences that space their attempts over physics steps, and each attempt ends in
 * SpawnTraffic(path, progress), which either refuses or moves one car across. OnPhysicsStep and
 * ClearTraffic bring cars back through Retire, so the same objects are reused instead of being
 * created while driving.
 */
#include "traffic/traffic_pooling.h"

#include <algorithm>
#include <cmath>

#include "highway/highway_pooling.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_move.h"

namespace Kestrel {

using Corvid::Traffic::TrafficPath;
using Engine::Vec3;

namespace {

// The lanes of every piece in the chain right now.
std::vector<Engine::Ref<TrafficPath>> LanesInUse(const HighwayPooling* highway) {
    std::vector<Engine::Ref<TrafficPath>> lanes;
    // No highway gives an empty list, which AttemptOn takes as nothing to do.
    if (!highway) return lanes;
    for (const Engine::Ref<HighwayPiece>& piece : highway->usedPieces()) {
        if (!piece) continue;
        for (TrafficPath* lane : piece->gameObject().GetComponentsInChildren<TrafficPath>()) lanes.emplace_back(lane);
    }
    return lanes;
}

// One attempt on a lane drawn from `lanes`; none when there are no lanes.
void AttemptOn(TrafficPooling& pool, const std::vector<Engine::Ref<TrafficPath>>& lanes) {
    if (lanes.empty()) return;
    Engine::Random& random = pool.runtime().random();
    // Both ends of RangeInclusive can be drawn, hence the -1: three lanes give 0, 1 or 2.
    const int index = random.RangeInclusive(0, static_cast<int>(lanes.size()) - 1);
    // Keeps the spawn point out of the first and last fifth of the lane: on a 500 m lane it falls
    // between 100 m and 400 m.
    const float progress = random.Range(0.2f, 0.8f);
    // The list may have been gathered several steps ago, so the lane is tested again; if it is
    // gone, the attempt is used up.
    if (TrafficPath* lane = lanes[static_cast<std::size_t>(index)].get()) pool.SpawnTraffic(*lane, progress);
}

// Attempts two physics steps apart, so that a car put into service is in the world (and found
// by the crowding test) before the next attempt looks.
Engine::Sequence StagedSpawn(TrafficPooling* pool, std::vector<Engine::Ref<TrafficPath>> lanes, int32_t maxCount) {
    // maxCount counts attempts, not cars: a refused attempt is not made again. With maxCount 3 the
    // attempts fall on physics steps 1, 3 and 5. The lanes are taken by value because the sequence
    // goes on after its caller has returned.
    for (int32_t i = 0; i < maxCount; ++i) {
        co_await Engine::NextPhysicsStep();
        AttemptOn(*pool, lanes);
        co_await Engine::NextPhysicsStep();
    }
}

// The same over the chain, read afresh for every attempt so that each sees the road of its moment.
Engine::Sequence StagedSpawnOnChain(TrafficPooling* pool, int32_t maxCount) {
    for (int32_t i = 0; i < maxCount; ++i) {
        co_await Engine::NextPhysicsStep();
        AttemptOn(*pool, LanesInUse(pool->highwayPooling.get()));
        co_await Engine::NextPhysicsStep();
    }
}

}  // namespace

void TrafficPooling::OnCreate() {
    // Without templates the pool stays empty and SpawnTraffic refuses every attempt; the random
    // pick below needs at least one template.
    if (vehicles.empty()) return;
    Engine::Random& random = runtime().random();
    const int templates = static_cast<int>(vehicles.size());
    // A negative size cast to size_t would become a huge reservation, so it is raised to 0 first.
    availables.reserve(static_cast<std::size_t>(std::max(poolSize, 0)));
    spawnList.reserve(static_cast<std::size_t>(std::max(maxVehicle, 0)));
    for (int32_t i = 0; i < poolSize; ++i) {
        // The first cars take one template each, so every template appears if the pool is large
        // enough; the rest are random. With 8 templates and 100 cars, cars 0 to 7 are one of each
        // and 92 are drawn.
        const int pick = i < templates ? i : random.RangeInclusive(0, templates - 1);
        Engine::GameObject& car = runtime().Instantiate(vehicles[static_cast<std::size_t>(pick)], gameObject().scene());
        car.transform().SetParent(&transform(), false);
        car.SetActive(false);
        availables.emplace_back(car);
    }
}

void TrafficPooling::OnFrame() {
    // The timer starts at 0, so the first frame already makes a request. A draw of 5 s then means
    // the next one comes about 5 s later, whether or not the attempts placed a car.
    if (trafficTimer <= 0) {
        Engine::Random& random = runtime().random();
        SpawnTraffic(random.RangeInclusive(trafficSpawnMin, trafficSpawnMax));
        trafficTimer = random.Range(trafficSpawnMinInterval, trafficSpawnMaxInterval);
    }
    trafficTimer -= runtime().time().deltaTime;
}

void TrafficPooling::SpawnTrafficWithDelay(std::vector<Engine::Ref<TrafficPath>> paths, int32_t maxCount) {
    StartSequence(StagedSpawn(this, std::move(paths), maxCount));
}

void TrafficPooling::SpawnTraffic(int32_t maxCount) {
    StartSequence(StagedSpawnOnChain(this, maxCount));
}

void TrafficPooling::SpawnTraffic(TrafficPath& path, float progress) {
    if (static_cast<int32_t>(spawnList.size()) >= maxVehicle || availables.empty()) return;
    if (!player) return;
    // The layer mask is looked up once, at the first attempt that gets this far, and reused
    // afterwards.
    if (!layersCached_) {
        trafficMask_ = runtime().layers().GetMask({"Traffic"});
        layersCached_ = true;
    }
    // The same d places the car, turns it and tells TrafficMove where it is on the lane, so the
    // three agree.
    const float d = path.length() * progress;
    const Vec3 spawnPoint = path.GetPathPosition(d) + Vec3::Up() * 0.1f;
    if (Engine::Distance(spawnPoint, player->transform().position()) < 200.0f) return;
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(runtime());
    // Two crowding tests: nothing of the traffic layer within 4 m, and at most 4 hits within 80 m,
    // so a fifth refuses the spot. Both come before a car is drawn, so a refusal leaves the lists
    // untouched.
    if (!world.OverlapSphere(spawnPoint, 4.0f, trafficMask_, Engine::QueryTriggerInteraction::Ignore).empty()) return;
    if (world.OverlapSphere(spawnPoint, 80.0f, trafficMask_, Engine::QueryTriggerInteraction::Ignore).size() > 4) return;

    const int index = runtime().random().RangeInclusive(0, static_cast<int>(availables.size()) - 1);
    Engine::Ref<Engine::GameObject> car = availables[static_cast<std::size_t>(index)];
    availables.erase(availables.begin() + index);
    if (!car) return;  // destroyed behind the pool's back: nothing to put into service
    if (TrafficMove* move = car->GetComponent<TrafficMove>()) {
        move->SetPath(path, d);
        move->KeepDistanceFrom(player.get());
    }
    // The car is placed while still inactive, so it does not come to life where it was last
    // retired.
    car->transform().SetPositionAndRotation(spawnPoint, Engine::LookRotation(path.GetPathDirection(d), Vec3::Up()));
    car->SetActive(true);
    if (Engine::Rigidbody* body = car->GetComponent<Engine::Rigidbody>()) {
        // A reused car starts at rest, with no motion left from its previous service.
        body->set_velocity(Vec3::Zero());
        body->set_angularVelocity(Vec3::Zero());
    }
    spawnList.push_back(car);
}

void TrafficPooling::ClearTraffic(Engine::GameObject& traffic) {
    auto it = std::find(spawnList.begin(), spawnList.end(), &traffic);
    // A car not in service is ignored, so clearing the same car twice cannot put it into
    // availables twice.
    if (it == spawnList.end()) return;
    Retire(it);
}

void TrafficPooling::Retire(std::vector<Engine::Ref<Engine::GameObject>>::iterator it) {
    // The reference is copied first because erase invalidates the iterator. Callers must not use
    // theirs after this call either.
    Engine::Ref<Engine::GameObject> car = *it;
    spawnList.erase(it);
    availables.push_back(car);
    if (car) car->SetActive(false);
}

void TrafficPooling::OnPhysicsStep() {
    if (!player || spawnList.empty()) return;
    const Vec3 home = player->transform().position();
    // Retires the first match in list order, the oldest, and returns at once, as the loop's
    // iterator is no longer valid after Retire. Each rule below thus takes back at most one car
    // per physics step, three in all.
    const auto retireFirst = [&](auto&& matches) {
        for (auto it = spawnList.begin(); it != spawnList.end(); ++it) {
            Engine::GameObject* car = it->get();
            if (car && matches(*car)) {
                Retire(it);
                return;
            }
        }
    };
    retireFirst([&](Engine::GameObject& car) { return Engine::Distance(car.transform().position(), home) > maxDistance; });
    retireFirst([&](Engine::GameObject& car) { return std::fabs(car.transform().position().y - home.y) > farYDistance; });
    // With the default limits, a wreck 700 m away goes here, while a running car at that distance
    // stays until it passes 1000 m.
    retireFirst([&](Engine::GameObject& car) {
        // Distance first: it spares looking up the car's TrafficMove for most cars.
        if (!(Engine::Distance(car.transform().position(), home) > maxDeadDistance)) return false;
        const TrafficMove* move = car.GetComponent<TrafficMove>();
        return move && move->isDead();
    });
}

}  // namespace Kestrel
