/*
 * Exercises a fixed pool of traffic cars that move between a list of available cars and a list of
 * cars in service. Cars enter service through a direct spawn, a staged sequence of spawns or the
 * pool's own timer, and leave it through an explicit clear or the checks made as frames run. The
 * scene holds the timer back unless a test wants it, so that the other tests decide themselves
 * when cars appear. Its player starts 1000 m before the lane, so tests that run frames with cars
 * in service first move the player or raise the distance limit, or the cars would be retired. Many
 * tests end by checking that the two lists still account for the whole pool.
 */
#include "traffic/traffic_pooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "highway/highway_piece.h"
#include "highway/highway_pooling.h"
#include "traffic_scene.h"

namespace Kestrel::TrafficTesting {
namespace {

// A pool of three kinds of car and a player far down a long straight lane along +z (no gravity,
// so that cars stay at the height they were put at).
struct PoolScene : TrafficScene {
    // 5000 m long, so a place z metres along it is the progress fraction z / 5000, for example 0.2
    // for z 1000.
    TrafficPath& lane = Lane({{0, 0, 0}, {0, 0, 5000}});
    GameObject* player = nullptr;
    TrafficPooling* pool = nullptr;

    explicit PoolScene(int32_t poolSize = 12, bool holdTimer = true) {
        runtime->Build([&] {
            player = &runtime->CreateObject("Player");
            player->transform().set_position({0, 0.1f, -1000});
            GameObject& o = runtime->CreateObject("TrafficPooling");
            pool = &o.AddComponent<TrafficPooling>();
            pool->vehicles = {CarTemplate("Saloon"), CarTemplate("Van"), CarTemplate("Lorry")};
            pool->player = player;
            pool->poolSize = poolSize;
        });
        // A timer this large cannot run out during a test, so no car appears that the test did not
        // ask for.
        if (holdTimer) pool->trafficTimer = 1e9f;
    }
    // Every car in exactly one list, active exactly while in service.
    void ExpectInvariant() const {
        // One set collects both lists: a failed insert means a car is listed twice, and a final
        // size other than poolSize means a car was lost or added.
        std::set<GameObject*> seen;
        for (const auto& car : pool->spawnList) {
            EXPECT_TRUE(car->activeSelf());
            EXPECT_TRUE(seen.insert(car.get()).second);
        }
        for (const auto& car : pool->availables) {
            EXPECT_FALSE(car->activeSelf());
            EXPECT_TRUE(seen.insert(car.get()).second);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(pool->poolSize));
        EXPECT_LE(pool->spawnList.size(), static_cast<std::size_t>(pool->maxVehicle));
    }
    // Puts a car into service at `z` on the lane.
    GameObject* SpawnAt(float z) {
        // The result is read from the growth of spawnList, whose last entry is then the new car. A
        // null return says only that the spawn was refused, not which rule refused it, so each
        // test has to rule out the other causes.
        const std::size_t before = pool->spawnList.size();
        pool->SpawnTraffic(lane, z / lane.length());
        return pool->spawnList.size() > before ? pool->spawnList.back().get() : nullptr;
    }
};

TEST(TrafficPooling, FillsThePoolWithEveryTemplateAndKeepsItInactive) {
    PoolScene scene(10);
    // Stops the test here if the size is wrong, since entries 0 to 2 are read by index below.
    ASSERT_EQ(scene.pool->availables.size(), 10u);
    EXPECT_TRUE(scene.pool->spawnList.empty());
    std::multiset<std::string> kinds;
    for (const auto& car : scene.pool->availables) {
        kinds.insert(car->name);
        EXPECT_EQ(car->transform().parent(), &scene.pool->transform());
    }
    // Template i for the first ones, a random mix after them.
    EXPECT_EQ(scene.pool->availables[0]->name, "Saloon");
    EXPECT_EQ(scene.pool->availables[1]->name, "Van");
    EXPECT_EQ(scene.pool->availables[2]->name, "Lorry");
    // Only a minimum can be asked for: the first three cars guarantee one of each kind, and the
    // other seven are drawn at random.
    for (const char* kind : {"Saloon", "Van", "Lorry"}) EXPECT_GE(kinds.count(kind), 1u) << kind;
    scene.ExpectInvariant();
}

TEST(TrafficPooling, PutsACarOnTheLaneFacingAlongIt) {
    PoolScene scene;
    GameObject* car = scene.SpawnAt(500);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(scene.pool->availables.size(), 11u);
    const Vec3 p = car->transform().position();
    // The lane lies at height 0, so the car is put 0.1 m above it.
    EXPECT_NEAR(p.y, 0.1f, 1e-4f);
    EXPECT_NEAR(p.z, 500, 1e-2f);
    EXPECT_NEAR(Engine::Dot(car->transform().forward(), {0, 0, 1}), 1.0f, 1e-5f);
    const auto* tracker = car->GetComponent<TrafficPathTracker>();
    EXPECT_EQ(tracker->path(), &scene.lane);
    EXPECT_NEAR(tracker->progressDistance(), 500, 1e-2f);
    // A car enters service at rest and not as a wreck, whatever its state in the pool was.
    EXPECT_EQ(car->GetComponent<Engine::Rigidbody>()->velocity(), Vec3::Zero());
    EXPECT_FALSE(car->GetComponent<TrafficMove>()->isDead());
    scene.ExpectInvariant();
}

TEST(TrafficPooling, NeverPutsACarWithin200MetresOfThePlayer) {
    for (float gap : {0.0f, 150.0f, 199.9f, 200.1f, 400.0f}) {
        PoolScene scene;
        // The player has the height at which cars are spawned, so the gap lies along z alone.
        // 199.9 and 200.1 enclose the limit; the value 200 itself is not tried.
        scene.player->transform().set_position({0, 0.1f, 1000 - gap});
        EXPECT_EQ(scene.SpawnAt(1000) != nullptr, gap >= 200.0f) << gap;
    }
}

TEST(TrafficPooling, KeepsCarsOutOfCrowdedStretches) {
    struct Case {
        const char* what;
        std::vector<float> others;  // z of traffic boxes near a spawn point at z 1000
        bool trigger;
        bool spawned;
    };
    // Two separate rules are at work. A solid box 3.5 m away blocks the spawn and one 4.6 m away
    // does not; and five solid boxes within 80 m block it where four do not. In the last case the
    // box at 1085 is 85 m away, which leaves four that count. Triggers are ignored by both rules.
    const Case cases[] = {
        {"free", {}, false, true},
        {"3.5 m ahead", {1003.5f}, false, false},
        {"4.6 m behind", {995.4f}, false, true},
        {"trigger within 4 m", {1002}, true, true},
        {"four within 80 m", {940, 960, 1040, 1070}, false, true},
        {"five within 80 m", {930, 950, 970, 1030, 1060}, false, false},
        {"five triggers", {930, 950, 970, 1030, 1060}, true, true},
        {"five, one beyond 80 m", {930, 950, 970, 1030, 1085}, false, true},
    };
    for (const Case& c : cases) {
        PoolScene scene;
        // Half-metre cubes beside the lane so that only their distance counts.
        for (float z : c.others) scene.Box({0, 0.1f, z}, {0.5f, 0.5f, 0.5f}, kTraffic, 0, c.trigger);
        EXPECT_EQ(scene.SpawnAt(1000) != nullptr, c.spawned) << c.what;
    }
}

TEST(TrafficPooling, StopsAtFortyCarsUntilOneIsRetired) {
    PoolScene scene(45);
    // The cars stand 100 m apart, from z 200 to 4100, so neither the nearness rule nor the 80 m
    // crowding rule can refuse one.
    for (int i = 0; i < 40; ++i) ASSERT_NE(scene.SpawnAt(200 + 100.0f * static_cast<float>(i)), nullptr) << i;
    // Five cars are still available and the place is free, so only the limit on cars in service
    // can refuse this one. The same place is accepted below once a car has been retired.
    EXPECT_EQ(scene.SpawnAt(4500), nullptr);
    EXPECT_EQ(scene.pool->availables.size(), 5u);
    scene.ExpectInvariant();
    GameObject* first = scene.pool->spawnList.front().get();
    scene.pool->ClearTraffic(*first);
    EXPECT_FALSE(first->activeSelf());
    // A retired car goes to the back of the available list.
    EXPECT_EQ(scene.pool->availables.back().get(), first);
    EXPECT_NE(scene.SpawnAt(4500), nullptr);
    scene.ExpectInvariant();
}

TEST(TrafficPooling, GivesUpWhenThePoolIsEmpty) {
    PoolScene scene(2);
    EXPECT_NE(scene.SpawnAt(1000), nullptr);
    EXPECT_NE(scene.SpawnAt(2000), nullptr);
    // The place is free and the service limit is far off, so the refusal comes from the empty
    // pool.
    EXPECT_EQ(scene.SpawnAt(3000), nullptr);
    scene.ExpectInvariant();
}

TEST(TrafficPooling, ClearTrafficOfAPooledCarChangesNothing) {
    PoolScene scene;
    ASSERT_NE(scene.SpawnAt(1000), nullptr);
    // Copies of both lists, taken to compare contents and order afterwards. Adding the car to the
    // available list again would leave it there twice and break the rule that each car is listed
    // once.
    const auto availables = scene.pool->availables;
    const auto spawnList = scene.pool->spawnList;
    scene.pool->ClearTraffic(*availables[3]);
    EXPECT_EQ(scene.pool->availables, availables);
    EXPECT_EQ(scene.pool->spawnList, spawnList);
    EXPECT_FALSE(availables[3]->activeSelf());
}

TEST(TrafficPooling, RetiresFarCarsAndWrecksByTheirDistances) {
    struct Case {
        bool wreck;
        float distance;  // behind the player, at its height
        bool retired;
    };
    // Wrecks go somewhere between 599 and 601 m, other cars between 999 and 1001 m. At 601 m the
    // two rules part: the wreck is retired and the sound car stays.
    const Case cases[] = {
        {true, 500, false}, {true, 599, false}, {true, 601, true},
        {false, 601, false}, {false, 999, false}, {false, 1001, true},
    };
    for (const Case& c : cases) {
        PoolScene scene;
        GameObject* car = scene.SpawnAt(1000);
        ASSERT_NE(car, nullptr);
        car->GetComponent<TrafficMove>()->set_isDead(c.wreck);
        // Placed relative to the car's actual position, so the height adds nothing to the
        // distance.
        scene.player->transform().set_position(car->transform().position() + Vec3{0, 0, c.distance});
        scene.Frame();
        EXPECT_EQ(car->activeSelf(), !c.retired) << c.distance << (c.wreck ? " wreck" : "");
        scene.ExpectInvariant();
    }
}

TEST(TrafficPooling, RetiresAtMostOneCarPerPassEachStep) {
    PoolScene scene;
    GameObject* cars[6] = {};
    // The cars are spawned in places the pool accepts and moved afterwards, because some of the
    // positions below would not pass as spawn points.
    for (int i = 0; i < 6; ++i) ASSERT_NE(cars[i] = scene.SpawnAt(1000 + 200.0f * static_cast<float>(i)), nullptr);
    scene.player->transform().set_position({0, 0.1f, 0});
    // Far, far, 31 m below, 31 m below, wreck at 700 m, and a car at 29 m below that stays.
    cars[0]->transform().set_position({0, 0.1f, 1100});
    cars[1]->transform().set_position({0, 0.1f, 1200});
    cars[2]->transform().set_position({0, -31, 300});
    cars[3]->transform().set_position({0, -31, 400});
    // 700 m is beyond the limit for wrecks but within the one for other cars, so only the wreck
    // rule can retire this car.
    cars[4]->transform().set_position({0, 0.1f, 700});
    cars[4]->GetComponent<TrafficMove>()->set_isDead(true);
    cars[5]->transform().set_position({0, -28.9f, 500});
    scene.Frame();
    // There are three passes: too far, too low and wrecked. The first step takes one car from
    // each, namely 0, 2 and 4, the earliest spawned of its group; cars 1 and 3 have to wait for
    // the second step.
    const bool afterOne[] = {false, true, false, true, false, true};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cars[i]->activeSelf(), afterOne[i]) << i;
    scene.Frame();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(cars[i]->activeSelf()) << i;
    EXPECT_TRUE(cars[5]->activeSelf());
    scene.ExpectInvariant();
}

TEST(TrafficPooling, StagedSpawnsAreTwoPhysicsStepsApart) {
    PoolScene scene;
    TrafficPath& other = scene.Lane({{500, 0, 0}, {500, 0, 5000}}, "Other");
    // The lowest progress, 0.2, is z 1000, which is already 2000 m from the player and beyond the
    // usual limit of about 1000 m.
    scene.pool->maxDistance = 1e6f;  // keep every car the attempts put anywhere on the lanes
    scene.pool->SpawnTrafficWithDelay({&scene.lane, &other}, 3);
    EXPECT_TRUE(scene.pool->spawnList.empty());  // returns at once
    std::vector<std::size_t> counts;
    for (int step = 0; step < 7; ++step) {
        scene.Frame();  // one physics step per frame
        counts.push_back(scene.pool->spawnList.size());
    }
    // Attempts fall on steps 1, 3 and 5. The seventh step shows that no fourth one follows.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 2, 2, 3, 3, 3}));
    for (const auto& car : scene.pool->spawnList) {
        const float z = car->transform().position().z;
        EXPECT_GE(z, 0.2f * 5000 - 1);  // progress drawn from [0.2, 0.8]; the cars have driven a little since
        EXPECT_LE(z, 0.8f * 5000 + 3);
    }
    // An empty sequence of lanes spends its attempts doing nothing.
    scene.pool->SpawnTrafficWithDelay({}, 2);
    for (int step = 0; step < 4; ++step) scene.Frame();
    EXPECT_EQ(scene.pool->spawnList.size(), 3u);
    // The sequence has to end by itself even with no lane to use, rather than stay scheduled.
    EXPECT_EQ(scene.runtime->runningSequenceCount(), 0u);
}

// Three straight 400 m pieces of one lane each, chained by the real road chain.
HighwayPiece& MakePiece(Engine::Runtime& runtime, const std::string& name) {
    GameObject& root = runtime.CreateObject(name);
    root.AddComponent<Engine::Rigidbody>().set_isKinematic(true);
    GameObject& finish = runtime.CreateObject(name + ".finish");
    // The finish and the lane are children of the root and the points children of the lane, so
    // moving the piece carries them all along, and a lane can be traced back to its piece through
    // its parents.
    finish.transform().SetParent(&root.transform(), false);
    finish.transform().set_localPosition({0, 0, 400});
    GameObject& laneObject = runtime.CreateObject(name + ".lane");
    laneObject.transform().SetParent(&root.transform(), false);
    auto& lane = laneObject.AddComponent<TrafficPath>();
    // The lane covers the piece's full length, from the root to the finish at 400.
    for (float z : {0.0f, 200.0f, 400.0f}) {
        GameObject& w = runtime.CreateObject(name + ".point");
        w.transform().SetParent(&laneObject.transform(), false);
        w.transform().set_localPosition({0, 0, z});
        lane.transforms.emplace_back(w);
    }
    auto& piece = root.AddComponent<HighwayPiece>();
    piece.finish = finish;
    return piece;
}

TEST(TrafficPooling, TheFirstFrameAsksForOneToFourCarsOnTheLanesInUse) {
    std::set<std::size_t> counts;
    // The number of cars is random, so one run proves little. Twelve seeds, each with a fresh
    // scene, give a repeatable spread of draws.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        PoolScene scene(12, false);
        scene.runtime->random().Seed(seed);
        HighwayPooling* highway = nullptr;
        scene.runtime->Build([&] {
            HighwayPiece& initial = MakePiece(*scene.runtime, "Initial");
            MakePiece(*scene.runtime, "Second");
            MakePiece(*scene.runtime, "Third");
            GameObject& o = scene.runtime->CreateObject("Highway");
            highway = &o.AddComponent<HighwayPooling>();
            highway->player = scene.player;
            highway->initalPiece = initial;
            highway->numOfActivePiece = 2;
        });
        scene.pool->highwayPooling = highway;
        // Beside the road: more than 200 m from every lane point, less than 1000 m from all.
        scene.player->transform().set_position({-300, 0, 200});
        // The timer starts at zero, which is why the very first frame already asks for cars.
        EXPECT_EQ(scene.pool->trafficTimer, 0.0f);
        scene.Frame();
        // The new waiting time is drawn from 2 to 10 s and loses one step within the same frame,
        // hence kStep on both bounds.
        EXPECT_GE(scene.pool->trafficTimer, 2.0f - kStep);
        EXPECT_LE(scene.pool->trafficTimer, 10.0f - kStep);
        // Four attempts two steps apart need seven steps, so ten more frames are enough for the
        // largest draw.
        for (int step = 0; step < 10; ++step) scene.Frame();
        ASSERT_EQ(highway->usedPieces().size(), 3u);
        for (const auto& car : scene.pool->spawnList) {
            TrafficPath* lane = car->GetComponent<TrafficPathTracker>()->path();
            ASSERT_NE(lane, nullptr);
            // Looks for a piece in use among the lane's parents, as a car must not be placed on a
            // lane outside the current road.
            const bool inUse = std::any_of(highway->usedPieces().begin(), highway->usedPieces().end(),
                                           [&](const auto& piece) { return lane->transform().IsChildOf(piece->transform()); });
            EXPECT_TRUE(inUse);
        }
        counts.insert(scene.pool->spawnList.size());
        scene.ExpectInvariant();
    }
    // The set is sorted, so its first entry is the smallest count seen and its last the largest.
    EXPECT_GE(*counts.begin(), 1u);
    EXPECT_LE(*counts.rbegin(), 4u);
    EXPECT_GE(counts.size(), 3u);  // the count is drawn, not fixed
}

}  // namespace
}  // namespace Kestrel::TrafficTesting
