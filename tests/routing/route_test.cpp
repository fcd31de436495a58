/*
 * Checks how checkpoints, paths, routes and the tracker work together, from a checkpoint's signed
 * distance up to a body driven through triggers. Paths store their length and change it only when
 * CalculateLength runs, so the tests call that before reading new totals. The route and tracker
 * tests share RouteScene, whose four paths on two edges form one running list of checkpoints. The
 * tracker is first fed checkpoints by direct calls to OnCheckpoint, then by the physics.
 */
#include "routing/route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "routing/edge.h"
#include "routing/path.h"
#include "routing/tracker.h"

namespace Corvid::Routing {
namespace {

using Kestrel::Engine::Euler;
using Kestrel::Engine::Runtime;
using Kestrel::Engine::Vec3;

// The yaw sets the direction of travel: 0 faces +z, 90 faces +x.
Checkpoint& MakeCheckpoint(Runtime& rt, Vec3 position, float yawDeg = 0) {
    Kestrel::Engine::GameObject& o = rt.CreateObject("Checkpoint");
    o.transform().SetPositionAndRotation(position, Euler(0, yawDeg, 0));
    return o.AddComponent<Checkpoint>();
}

TEST(Checkpoint, DistanceIsSignedAlongTheDirectionOfTravel) {
    Runtime rt;
    Checkpoint& east = MakeCheckpoint(rt, {10, 2, 5}, 90);  // travel along +x
    const struct {
        Vec3 offset;
        float distance;
    } cases[] = {
        {{0, 0, 0}, 0}, {{3, 0, 0}, 3}, {{-4, 0, 0}, -4},
        {{0, 0, 7}, 0}, {{0, 5, 0}, 0},  // beside and above the cross-section
        {{2, 1, -6}, 2},
    };
    EXPECT_NEAR(east.direction().x, 1.0f, 1e-6f);
    // Only the part of the offset along the direction counts: {2, 1, -6} seen along +x gives 2,
    // with the height and the sideways 6 m dropped.
    for (const auto& c : cases)
        EXPECT_NEAR(east.Distance(east.position() + c.offset), c.distance, 1e-5f)
            << c.offset.x << "," << c.offset.y << "," << c.offset.z;
}

TEST(Path, LengthRunsFromStartThroughTheListToFinish) {
    Runtime rt;
    Path& path = rt.CreateObject("Path").AddComponent<Path>();
    Checkpoint& start = MakeCheckpoint(rt, {0, 0, 0});
    Checkpoint& finish = MakeCheckpoint(rt, {0, 0, 100});
    path.SetStartAndFinish(&start, &finish);
    path.CalculateLength();
    EXPECT_FLOAT_EQ(path.length(), 100.0f) << "no listed checkpoints: straight from start to finish";

    Checkpoint& a = MakeCheckpoint(rt, {30, 0, 40});
    Checkpoint& b = MakeCheckpoint(rt, {30, 0, 100});
    path.AddCheckpoint(a);
    path.AddCheckpoint(b);
    // Adding checkpoints leaves the stored length alone, so it still reads 100 here.
    EXPECT_FLOAT_EQ(path.length(), 100.0f) << "kept until recomputed";
    path.CalculateLength();
    // (0,0,0) to a is a 30-40-50 triangle, a to b is 60 along z, and b to the finish is 30 along
    // x: 140 in all.
    EXPECT_FLOAT_EQ(path.length(), 50.0f + 60.0f + 30.0f);

    // Reversing turns round the listed checkpoints only. Start and finish stay, so the way becomes
    // start, b, a, finish and its outer legs change length.
    path.Reverse();
    ASSERT_EQ(path.checkpoints().size(), 2u);
    EXPECT_EQ(path.checkpoints()[0], &b);
    EXPECT_EQ(path.checkpoints()[1], &a);
    EXPECT_EQ(path.start, &start);
    EXPECT_EQ(path.finish, &finish);
    path.CalculateLength();
    EXPECT_FLOAT_EQ(path.length(), std::sqrt(30.0f * 30 + 100 * 100) + 60.0f + std::sqrt(30.0f * 30 + 60 * 60));

    Path& lone = rt.CreateObject("Lone").AddComponent<Path>();
    // A missing finish is allowed and simply adds no leg.
    lone.SetStartAndFinish(&start, nullptr);
    lone.CalculateLength();
    EXPECT_EQ(lone.length(), 0.0f) << "a single point has no length";
}

// Two edges: [p0: a b] [p1: c] | [p2: -] [p3: d]; start and finish checkpoints are not listed.
struct RouteScene {
    // Must stay the first member: the references below are initialised from it in order of
    // declaration.
    Runtime rt;
    Route& route = rt.CreateObject("Route").AddComponent<Route>();
    Checkpoint& ends = MakeCheckpoint(rt, {0, 0, -10});
    Checkpoint& a = MakeCheckpoint(rt, {0, 0, 0});
    Checkpoint& b = MakeCheckpoint(rt, {0, 0, 10});
    Checkpoint& c = MakeCheckpoint(rt, {0, 0, 20});
    Checkpoint& d = MakeCheckpoint(rt, {0, 0, 30});
    Path* paths[4] = {};

    RouteScene() {
        for (Path*& p : paths) {
            p = &rt.CreateObject("Path").AddComponent<Path>();
            // One checkpoint serves as start and finish of every path. It gives each path a length
            // out and back, and would show up in the lookups if the route counted ends as listed
            // checkpoints.
            p->SetStartAndFinish(&ends, &ends);
        }
        paths[0]->AddCheckpoint(a);
        paths[0]->AddCheckpoint(b);
        paths[1]->AddCheckpoint(c);
        paths[3]->AddCheckpoint(d);
        Edge& e0 = rt.CreateObject("Edge0").AddComponent<Edge>();
        Edge& e1 = rt.CreateObject("Edge1").AddComponent<Edge>();
        // paths[2] stays empty on purpose: the lookup has to step over it, from c at index 2 to d
        // at index 3.
        e0._paths = {paths[0], paths[1]};
        e1._paths = {paths[2], paths[3]};
        e0._next = &e1;
        route.AddEdge(e0);
        route.AddEdge(e1);
    }
};

TEST(Route, CheckpointsRunEdgeByEdgePathByPathAndNoneOutside) {
    RouteScene s;
    const struct {
        int32_t index;
        Checkpoint* expected;
    } cases[] = {{-1, nullptr}, {0, &s.a}, {1, &s.b}, {2, &s.c}, {3, &s.d}, {4, nullptr}, {INT32_MIN, nullptr}};
    // Indices run on across edges, and those below zero or past the last checkpoint give null
    // instead of failing.
    for (const auto& c : cases) EXPECT_EQ(s.route.GetCheckpoint(c.index), c.expected) << c.index;
}

TEST(Route, TotalLengthSumsThePathsAndTheDistanceLookupIsNotBuilt) {
    RouteScene s;
    EXPECT_EQ(s.route.totalLength(), 0.0f) << "nothing computed yet";
    for (Path* p : s.paths) p->CalculateLength();
    // ends→a→b→ends = 10+10+20, ends→c→ends = 60, ends→ends = 0, ends→d→ends = 80
    EXPECT_FLOAT_EQ(s.route.totalLength(), 40.0f + 60.0f + 0.0f + 80.0f);
    // The lookup by distance throws even for 5 m, which lies well inside the total length.
    EXPECT_THROW(s.route.GetCheckpointByDistance(5.0f), std::logic_error);
}

TEST(Tracker, CountsForwardThroughNextAndBackThroughPrev) {
    RouteScene s;
    Tracker& t = s.rt.CreateObject("Tracker").AddComponent<Tracker>();
    EXPECT_EQ(t.next(), nullptr) << "no route";
    // A count left from before, so that the reset by set_route shows.
    t.set_numOfPassed(3);
    t.set_route(&s.route);
    EXPECT_EQ(t.numOfPassed(), 0) << "a new route starts afresh";
    EXPECT_EQ(t.prev(), nullptr);
    EXPECT_EQ(t.next(), &s.a);
    // With nothing passed there is no previous checkpoint to measure from, so this throws.
    EXPECT_THROW(t.distanceFromPrev(), std::logic_error);

    // Short of a, which faces +z, the distance is negative; the 1 m to the side does not matter.
    t.transform().set_position({1, 0, -4});
    EXPECT_FLOAT_EQ(t.distanceToNext(), -4.0f);

    // Each step: the checkpoint entered, then the count.
    const struct {
        Checkpoint* entered;
        int32_t passed;
    } steps[] = {
        {&s.a, 1}, {&s.a, 0},  // through a and back through it
        {&s.c, 0},             // neither next nor prev
        {&s.a, 1}, {&s.b, 2}, {&s.c, 3}, {&s.d, 4},
        {&s.d, 3},             // d is prev now
        {&s.b, 3},             // two back counts nothing
    };
    // With a count of n, prev is index n-1 and next is index n. Entering next adds one, entering
    // prev takes one off, and others change nothing. At 4 there is no next, so d again gives 3;
    // then b, at index 1, is neither c nor d.
    for (const auto& step : steps) {
        t.OnCheckpoint(*step.entered);
        EXPECT_EQ(t.numOfPassed(), step.passed);
    }
    EXPECT_EQ(t.prev(), &s.c);
    EXPECT_EQ(t.next(), &s.d);
    // 5 m past c at z 20 and 5 m short of d at z 30, hence the opposite signs.
    t.transform().set_position({0, 0, 25});
    EXPECT_FLOAT_EQ(t.distanceFromPrev(), 5.0f);
    EXPECT_FLOAT_EQ(t.distanceToNext(), -5.0f);
}

TEST(Tracker, CheckpointTriggersCountABodyDrivenThroughThem) {
    RouteScene s;
    for (Checkpoint* c : {&s.a, &s.b, &s.c, &s.d}) {
        auto& box = c->gameObject().AddComponent<Kestrel::Engine::BoxCollider>();
        box.set_size({10, 4, 1});
        box.set_isTrigger(true);
    }
    Kestrel::Engine::GameObject& mover = s.rt.CreateObject("Mover");
    mover.transform().set_position({0, 0, -5});
    mover.AddComponent<Kestrel::Engine::SphereCollider>();
    // Without gravity the body does not pick up a fall between the placements.
    mover.AddComponent<Kestrel::Engine::Rigidbody>().set_useGravity(false);
    Tracker& t = mover.AddComponent<Tracker>();
    t.set_route(&s.route);

    // Positions the body is put at, one physics step each, and the count after it.
    const struct {
        float z;
        int32_t passed;
    } steps[] = {{0, 1}, {5, 1}, {10, 2}, {15, 2}, {10, 1}, {5, 1}, {10, 2}, {20, 3}, {30, 4}};
    // The stops at z 5 and 15 lie between the triggers, so coming back to z 10 is a new entry:
    // from 15 it undoes b (2 to 1), from 5 it counts b again (1 to 2).
    for (const auto& step : steps) {
        mover.transform().set_position({0, 0, step.z});
        s.rt.Frame(0.02f);
        EXPECT_EQ(t.numOfPassed(), step.passed) << "at z " << step.z;
    }
}

}  // namespace
}  // namespace Corvid::Routing
