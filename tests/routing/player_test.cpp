#include "routing/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/layers.h"
#include "content/traffic_cars.h"
#include "core/program.h"
#include "progress_scene.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel {
namespace {

using Engine::Vec3;
using RoutingTesting::kCheckpointHeight;
using RoutingTesting::ProgressScene;
using RoutingTesting::Row;

TEST(Player, BeforeTheFirstCheckpointNothingCountsAndNothingRelocates) {
    ProgressScene s(Row());
    s.player.set_measuringDistance(true);
    s.At(-600);
    EXPECT_EQ(s.player.totalDistance(), 0.0f);
    s.At(-40);
    s.player.Relocate();  // the reset button before any checkpoint
    s.runtime->Frame(RoutingTesting::kStep);
    EXPECT_EQ(s.player.totalDistance(), 0.0f);
    EXPECT_EQ(s.player.relocationCount(), 0);
    EXPECT_FLOAT_EQ(s.car->transform().position().z, -40.0f);
    EXPECT_FALSE(s.player.prevCheckpoint);
}

TEST(Player, DistanceRunsCheckpointToCheckpointAlongTheRoadAndIntoTheMileage) {
    ProgressScene s(Row(), /*withProgram=*/true);
    Program::global()->saveData().mileage = 1000.0;
    s.player.set_measuringDistance(true);
    s.At(0);
    EXPECT_EQ(s.player.prevCheckpoint, s.checkpoints[0]);
    EXPECT_EQ(s.player._totalDistance, 0.0f) << "the first checkpoint only starts the count";
    s.At(50);
    EXPECT_FLOAT_EQ(s.player._totalDistance, 50.0f);
    s.At(100);  // the third checkpoint is 6 m to the side: along the road it is still 50 m on
    EXPECT_FLOAT_EQ(s.player._totalDistance, 100.0f);
    EXPECT_DOUBLE_EQ(Program::global()->saveData().mileage, 1100.0);

    // The partial term past the last checkpoint, signed, whatever the car's side position.
    const struct {
        Vec3 car;
        float total;
    } cases[] = {{{0, 0, 105}, 105}, {{-3, 0, 95}, 95}, {{4, 1, 100}, 100}};
    for (const auto& c : cases) {
        s.FrameAt(c.car);
        EXPECT_FLOAT_EQ(s.player.totalDistance(), c.total) << "car at z " << c.car.z;
    }
    EXPECT_FLOAT_EQ(s.player._totalDistance, 100.0f);
    EXPECT_DOUBLE_EQ(Program::global()->saveData().mileage, 1100.0) << "only checkpoints add mileage";
}

TEST(Player, DuringTheCountDownCheckpointsAreRecordedAndCloseTheRoadButAddNothing) {
    ProgressScene s(Row(), /*withProgram=*/true);
    s.player.set_measuringDistance(false);
    for (float z : {0.0f, 50.0f, 100.0f}) s.At(z);
    EXPECT_EQ(s.player._totalDistance, 0.0f);
    EXPECT_EQ(Program::global()->saveData().mileage, 0.0);
    EXPECT_EQ(s.player.prevCheckpoint, s.checkpoints[2]);
    EXPECT_EQ(s.TriggerFlags(), (std::vector<bool>{true, false, true, true}));
    s.FrameAt({0, 0, 103});
    EXPECT_FLOAT_EQ(s.player.totalDistance(), 3.0f) << "the partial term counts while not measuring";

    s.player.set_measuringDistance(true);
    s.At(150);
    EXPECT_FLOAT_EQ(s.player._totalDistance, 50.0f);
    EXPECT_DOUBLE_EQ(Program::global()->saveData().mileage, 50.0);
}

class PlayerBarrier : public ::testing::TestWithParam<bool> {};

TEST_P(PlayerBarrier, OnlyTheCheckpointBeforeTheLastOneIsSolid) {
    ProgressScene s(Row(), false, /*onPiece=*/GetParam());
    s.player.set_measuringDistance(true);
    const std::vector<bool> after[] = {
        {true, true, true, true}, {false, true, true, true}, {true, false, true, true}, {true, true, false, true}};
    const float zs[] = {0, 50, 100, 150};
    for (int i = 0; i < 4; ++i) {
        s.At(zs[i]);
        EXPECT_EQ(s.TriggerFlags(), after[i]) << "after checkpoint " << i;
    }
    // The barrier behind the car is solid: a query that ignores triggers finds it across the road.
    Engine::RaycastHit hit;
    EXPECT_TRUE(s.world.Raycast({5, 1, 130}, {0, 0, -1}, 40, hit));
    EXPECT_EQ(hit.collider, s.triggers[2]);
    EXPECT_FLOAT_EQ(s.player._totalDistance, 150.0f);
}

INSTANTIATE_TEST_SUITE_P(StaticAndOnAKinematicPiece, PlayerBarrier, ::testing::Bool());

TEST(Player, ReenteringTheLastTwoCheckpointsCountsForNothing) {
    ProgressScene s(Row());
    s.player.set_measuringDistance(true);
    for (float z : {0.0f, 50.0f, 100.0f}) s.At(z);
    ASSERT_FLOAT_EQ(s.player._totalDistance, 100.0f);

    s.At(110);
    s.At(100);  // the last one again
    EXPECT_FLOAT_EQ(s.player._totalDistance, 100.0f);
    EXPECT_EQ(s.player.prevCheckpoint, s.checkpoints[2]);
    EXPECT_EQ(s.TriggerFlags(), (std::vector<bool>{true, false, true, true}));

    // The one before it is solid; even were it a trigger, entering it changes nothing.
    s.triggers[1]->set_isTrigger(true);
    s.At(70);
    s.At(50);
    EXPECT_FLOAT_EQ(s.player._totalDistance, 100.0f);
    EXPECT_EQ(s.player.prevCheckpoint, s.checkpoints[2]);
    EXPECT_EQ(s.player.prevCol, s.triggers[2]);
    EXPECT_EQ(s.player.prevPrevCol, s.triggers[1]);

    s.At(150);  // the next one ahead still counts
    EXPECT_FLOAT_EQ(s.player._totalDistance, 150.0f);
}

TEST(Player, StrayingStrictlyMoreThanEightyMetresPutsTheCarBackStoppedInFirstGear) {
    // The second checkpoint turned 30 degrees: the car is put back facing along it.
    ProgressScene s({{{0, 0, 0}}, {{0, 0, 50}, 30}, {{25, 0, 93.3f}, 30}});
    s.player.set_measuringDistance(true);
    s.At(0);
    s.At(50);
    const Vec3 cp = s.checkpoints[1]->position();
    s.controller.Shift(3);

    // 48 across and 64 along is exactly 80 m in a straight line (along the road it is less).
    s.FrameAt(cp + Vec3{48, 0, 64});
    EXPECT_EQ(s.player.relocationCount(), 0);
    s.FrameAt(cp + Vec3{0, 0, 80});
    EXPECT_EQ(s.player.relocationCount(), 0);

    s.At(cp + Vec3{0, -kCheckpointHeight, 79});  // the body is out there, moving
    ASSERT_EQ(s.player.relocationCount(), 0);
    s.body.set_velocity({3, 1, 40});
    s.body.set_angularVelocity({0, 2, 1});
    s.FrameAt(cp + Vec3{0, 0, 80.1f});
    EXPECT_EQ(s.player.relocationCount(), 1);
    const Vec3 p = s.car->transform().position();
    EXPECT_NEAR(Engine::Distance(p, cp - Vec3{0, kCheckpointHeight, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(Engine::Angle(s.car->transform().forward(), s.checkpoints[1]->direction()), 0.0f, 0.01f);
    EXPECT_NEAR(s.car->transform().up().y, 1.0f, 1e-5f);
    EXPECT_EQ(s.body.velocity(), Vec3());
    EXPECT_EQ(s.body.angularVelocity(), Vec3());
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_FLOAT_EQ(s.player.totalDistance(), 80.1f * std::cos(30 * Engine::kDeg2Rad) + 50.0f)
        << "the frame's distance was taken before the relocation";

    // Standing in its own checkpoint's trigger counts for nothing; the next one counts as usual.
    s.runtime->RunFrames(3, RoutingTesting::kStep);
    EXPECT_NEAR(Engine::Distance(s.car->transform().position(), p), 0.0f, 1e-3f) << "stopped where it was put";
    EXPECT_FLOAT_EQ(s.player._totalDistance, 50.0f);
    EXPECT_NEAR(s.player.totalDistance(), 50.0f, 1e-3f);
    EXPECT_EQ(s.player.relocationCount(), 1);
    s.At({25, 0, 93.3f});
    EXPECT_NEAR(s.player._totalDistance, 50.0f + s.checkpoints[1]->Distance(s.checkpoints[2]->position()), 1e-3f);
}

// A stand-in traffic car: a box on `layer` with or without the traffic behaviour, in service.
Engine::GameObject& TrafficCar(ProgressScene& s, TrafficPooling& pool, std::string name, Vec3 at, int layer,
                               bool behaviour = true, bool trigger = false) {
    Engine::GameObject& o = s.runtime->CreateObject(std::move(name));
    o.layer = layer;
    o.transform().set_position(at);
    auto& box = o.AddComponent<Engine::BoxCollider>();
    box.set_size({1.8f, 1.5f, 4.5f});
    box.set_isTrigger(trigger);
    if (behaviour) {
        o.AddComponent<TrafficMove>();
        pool.spawnList.emplace_back(o);
    }
    return o;
}

TEST(Player, RelocationTakesBackOnlyTrafficCarsWithinTwentyMetres) {
    ProgressScene s(Row());
    Engine::GameObject& poolObject = s.runtime->CreateObject("Traffic");
    TrafficPooling& pool = poolObject.AddComponent<TrafficPooling>();
    pool.set_enabled(false);  // no spawning of its own
    s.player.trafficPooling = &pool;
    s.At(0);
    s.At(50);
    const Vec3 cp = s.checkpoints[1]->position();  // (0, 2.3, 50)

    const int traffic = Content::kTrafficLayer;
    Engine::GameObject& near = TrafficCar(s, pool, "Near", {3, 0.7f, 62}, traffic);
    Engine::GameObject& behind = TrafficCar(s, pool, "Behind", {-4, 0.7f, 38}, traffic);
    Engine::GameObject& far = TrafficCar(s, pool, "Far", {0, 0.7f, 75}, traffic);
    Engine::GameObject& ghost = TrafficCar(s, pool, "Trigger", {0, 0.7f, 56}, traffic, true, true);
    Engine::GameObject& road = TrafficCar(s, pool, "OtherLayer", {4, 0.7f, 52}, Content::kRoadLayer);
    Engine::GameObject& wreck = TrafficCar(s, pool, "NoBehaviour", {-3, 0.7f, 55}, traffic, false);
    // A real traffic car: its boxes are on child objects, its behaviour on the car's own object.
    Engine::GameObject& real = s.runtime->Instantiate(Content::TrafficCarTemplates()[3], {-5, 0, 44}, Engine::Quat::Identity());
    pool.spawnList.emplace_back(real);
    s.runtime->Frame(RoutingTesting::kStep);  // the bodies where the query will look for them
    ASSERT_LT(Engine::Distance(cp, near.transform().position()), 20.0f);
    ASSERT_GT(Engine::Distance(cp, far.transform().position()) - 2.3f, 20.0f);

    s.player.Relocate();
    auto inService = [&](Engine::GameObject& o) {
        return std::find(pool.spawnList.begin(), pool.spawnList.end(), &o) != pool.spawnList.end();
    };
    const struct {
        Engine::GameObject* car;
        bool kept;
    } cases[] = {{&near, false}, {&behind, false}, {&real, false}, {&far, true}, {&ghost, true}, {&road, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(inService(*c.car), c.kept) << c.car->name;
        EXPECT_EQ(c.car->activeSelf(), c.kept) << c.car->name;
    }
    EXPECT_EQ(pool.availables.size(), 3u);
    EXPECT_TRUE(wreck.activeSelf());
}

// A car held up by a pile of wrecks is within the relocation distance of its last checkpoint, and
// so is the near end of the pile; the pool never retires wrecks that close to the car, so unless
// relocation takes them back, the road stays blocked for good.
TEST(Player, RelocationAlsoTakesBackWrecksWithinTheRelocationDistance) {
    ProgressScene s(Row());
    TrafficPooling& pool = s.runtime->CreateObject("Traffic").AddComponent<TrafficPooling>();
    pool.set_enabled(false);
    s.player.trafficPooling = &pool;
    s.At(0);
    s.At(50);  // the checkpoint at (0, 2.3, 50)
    const struct {
        const char* name;
        float z;     // along the road; the boxes reach 2.25 m either way
        bool wreck;
        bool kept;
    } cases[] = {
        {"WreckAhead", 125, true, false},     // near end 72.8 m from the checkpoint
        {"WreckBehind", -20, true, false},
        {"WreckBeyond", 138, true, true},     // near end 85.8 m
        {"CarAhead", 100, false, true},       // a car that drives clears the road by itself
    };
    std::vector<Engine::GameObject*> cars;
    for (const auto& c : cases) {
        cars.push_back(&TrafficCar(s, pool, c.name, {0, 0.7f, c.z}, Content::kTrafficLayer));
        cars.back()->GetComponent<TrafficMove>()->set_isDead(c.wreck);
    }
    s.runtime->Frame(RoutingTesting::kStep);
    s.player.Relocate();
    for (std::size_t i = 0; i < cars.size(); ++i) EXPECT_EQ(cars[i]->activeSelf(), cases[i].kept) << cases[i].name;
    EXPECT_EQ(pool.availables.size(), 2u);
}

}  // namespace
}  // namespace Kestrel
