// The traffic kinds in service on a road: put on a lane by the pool, each drops the pool's 0.1 m
// onto the road, and that landing must not count as a hard hit, or the kind is a wreck on arrival
// and every lane it is put on ends up blocked.
#include <gtest/gtest.h>

#include <string>

#include "content/layers.h"
#include "content/traffic_cars.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel::Content {
namespace {

using Engine::GameObject;
using Engine::Vec3;

class TrafficOnARoad : public ::testing::Test {
protected:
    TrafficOnARoad() {
        rt_.printErrors = false;
        SetUpLayers(rt_);
        rt_.RegisterScene("Road", [this](Engine::Scene& scene) {
            // A flat road surface 2 km long, its top at y = 0, and one lane along it.
            GameObject& road = scene.CreateObject("Road");
            road.layer = kRoadLayer;
            road.transform().set_position({0, -0.5f, 1000});
            road.AddComponent<Engine::BoxCollider>().set_size({20, 1, 2000});
            GameObject& laneObject = scene.CreateObject("Lane");
            laneObject.layer = kTrafficPathLayer;
            lane_ = &laneObject.AddComponent<Corvid::Traffic::TrafficPath>();
            for (int i = 0; i < 2; ++i) {
                GameObject& point = scene.CreateObject("LanePoint" + std::to_string(i));
                point.transform().set_position({0, 0, 2000.0f * static_cast<float>(i)});
                lane_->transforms.emplace_back(point);
            }
            lane_->CacheDistances();
            GameObject& player = scene.CreateObject("Player");
            player.transform().set_position({0, 0, 50});  // near enough to keep them, too far to block a spawn
            pool_ = &scene.CreateObject("TrafficPooling").AddComponent<TrafficPooling>();
            pool_->vehicles = TrafficCarTemplates();
            pool_->poolSize = static_cast<int32_t>(pool_->vehicles.size());  // one of each kind
            pool_->player = &player;
        });
        rt_.LoadSceneNow("Road");
        pool_->trafficTimer = 1e9f;  // only the test's own spawns
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) rt_.Frame(1.0f / 60.0f);
    }
    // Every kind put into service 100 m apart.
    void SpawnAll() {
        for (int i = 0; i < pool_->poolSize; ++i) pool_->SpawnTraffic(*lane_, (300.0f + 100.0f * static_cast<float>(i)) / 2000.0f);
        ASSERT_EQ(pool_->spawnList.size(), static_cast<std::size_t>(pool_->poolSize));
    }

    Engine::Runtime rt_;
    Corvid::Traffic::TrafficPath* lane_ = nullptr;
    TrafficPooling* pool_ = nullptr;
};

TEST_F(TrafficOnARoad, EveryKindLandsFromItsSpawnAndDrivesOnInEveryService) {
    // The first service lands within the half second that the weaker hit rules spare; a car put
    // back into service later has no such grace, so the landing itself must stay a soft one.
    for (int service = 0; service < 2; ++service) {
        SpawnAll();
        Run(2.0f);
        ASSERT_EQ(pool_->spawnList.size(), static_cast<std::size_t>(pool_->poolSize)) << "none retired";
        for (const auto& car : pool_->spawnList) {
            const TrafficMove* move = car->GetComponent<TrafficMove>();
            EXPECT_FALSE(move->isDead()) << car->name << " in service " << service;
            EXPECT_GT(move->timer, move->invincibleTime);
            EXPECT_GT(car->GetComponent<Engine::Rigidbody>()->velocity().Length(), 15.0f) << car->name;
        }
        while (!pool_->spawnList.empty()) pool_->ClearTraffic(*pool_->spawnList.front());
    }
}

}  // namespace
}  // namespace Kestrel::Content
