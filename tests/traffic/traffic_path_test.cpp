/*
 * Builds small lanes in a test scene and checks two things: how a lane turns a distance in metres
 * into a position and a direction, and how a tracker follows an object along a lane. The lane
 * tests sample waypoints, the stretches between them and the ground beyond both ends, and compare
 * some results with Catmull-Rom segments built by hand. The tracker tests place an object on or
 * near a 100 m lane, set the progress, and read back progress, speed and target, mostly after
 * running frames. Progress is set before a frame runs, because the frame works on from the value
 * it finds.
 */
#include "traffic/traffic_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "traffic/catmull_rom_spline.h"
#include "traffic/traffic_path_tracker.h"
#include "traffic_scene.h"
#include "../support/vec_near.h"

namespace Kestrel::TrafficTesting {
namespace {

using Kestrel::Testing::VecNear;
using Corvid::Utility::Curve::CatmullRomSpline;

// The segments are 10, √125 and √126 long, so the cumulative distances are 0, 10, about 21.18 and
// about 32.41. No two lengths are equal, so a look-up that used the wrong segment's length would
// show.
const std::vector<Vec3> kBent{{0, 0, 0}, {0, 0, 10}, {5, 0, 20}, {15, 1, 25}};

TEST(TrafficPath, TwoWaypointsMakeAStraightLane) {
    TrafficScene scene;
    TrafficPath& lane = scene.Lane({{2, 1, 0}, {2, 1, 10}});
    EXPECT_EQ(lane.numOfWaypoints(), 2);
    EXPECT_FLOAT_EQ(lane.length(), 10.0f);
    EXPECT_TRUE(VecNear(lane.GetPathPosition(5), {2, 1, 5}, 1e-4f));
    // -2 and 13 lie outside the 10 m lane, where the direction has to stay defined too.
    for (float d : {-2.0f, 0.0f, 3.0f, 10.0f, 13.0f}) EXPECT_TRUE(VecNear(lane.GetPathDirection(d), {0, 0, 1}, 1e-4f));
}

TEST(TrafficPath, CachesPolylineDistancesBetweenWaypoints) {
    TrafficScene scene;
    TrafficPath& lane = scene.Lane(kBent);
    ASSERT_EQ(lane.distances.size(), 4u);
    EXPECT_FLOAT_EQ(lane.distances[0], 0.0f);
    EXPECT_FLOAT_EQ(lane.distances[1], 10.0f);
    EXPECT_FLOAT_EQ(lane.distances[2], 10.0f + std::sqrt(125.0f));
    EXPECT_FLOAT_EQ(lane.length(), lane.distances[2] + std::sqrt(126.0f));
    // Moving the whole lane keeps the cache valid; replacing waypoints recomputes it.
    lane.transform().Translate({100, 5, -30});
    // The last waypoint {15, 1, 25} plus the shift {100, 5, -30} gives {115, 6, -5}.
    EXPECT_TRUE(VecNear(lane.GetPathPosition(lane.length()), Vec3{115, 6, -5}, 1e-4f));
    lane.SetPoints({lane.transforms[0], lane.transforms[1]});
    EXPECT_FLOAT_EQ(lane.length(), 10.0f);
}

TEST(TrafficPath, HitsEveryWaypointAtItsCumulativeDistance) {
    TrafficScene scene;
    TrafficPath& lane = scene.Lane(kBent);
    EXPECT_TRUE(VecNear(lane.GetPathPosition(0), kBent[0], 1e-4f));
    EXPECT_TRUE(VecNear(lane.GetPathPosition(lane.length()), kBent[3], 1e-4f));
    // distances[i] belongs to the segment ending at waypoint i, at t = 1.
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(VecNear(lane.GetPathPosition(lane.distances[i]), kBent[i], 1e-4f));
        // A segment's curve also depends on the waypoints on either side of it. The first segment
        // has none before it (i = 1) and the last none after it (i = 3), which nullopt stands for.
        std::optional<Vec3> p00 = i >= 2 ? std::optional<Vec3>(kBent[i - 2]) : std::nullopt;
        std::optional<Vec3> p11 = i < 3 ? std::optional<Vec3>(kBent[i + 1]) : std::nullopt;
        EXPECT_TRUE(VecNear(lane.GetPathDirection(lane.distances[i]),
                            CatmullRomSpline(p00, kBent[i - 1], kBent[i], p11).Direction(1), 1e-4f));
    }
}

TEST(TrafficPath, ContinuesTheEndSegmentsBeyondTheLane) {
    TrafficScene scene;
    TrafficPath& lane = scene.Lane(kBent);
    // Polyline length of the last segment, about 11.22 m. Going 3 m past the end therefore means t
    // = 1 + 3 / 11.22, about 1.27, on that same curve.
    const float last = lane.length() - lane.distances[2];
    const CatmullRomSpline tail(kBent[1], kBent[2], kBent[3], std::nullopt);
    EXPECT_TRUE(VecNear(lane.GetPathPosition(lane.length() + 3), tail.Position(1 + 3 / last), 1e-4f));
    // Rules out clamping: a look-up stuck on the last waypoint would give a distance of 0.
    EXPECT_GT(Distance(lane.GetPathPosition(lane.length() + 3), kBent[3]), 2.5f);
    const CatmullRomSpline head(std::nullopt, kBent[0], kBent[1], kBent[2]);
    // -2 m over the first segment's 10 m is t = -0.2.
    EXPECT_TRUE(VecNear(lane.GetPathPosition(-2), head.Position(-0.2f), 1e-4f));
    EXPECT_LT(lane.GetPathPosition(-2).z, -1.5f);  // before waypoint 0, not stuck on it
}

// The paired look-ups give exactly what the single ones do, on one segment or two.
TEST(TrafficPath, PairedLookUpsMatchTheSingleOnes) {
    TrafficScene scene;
    TrafficPath& lane = scene.Lane(kBent);
    // These cover both overshoots, the waypoint at 10 and the inside of each segment, so the
    // nested loops pair positions and directions from the same segment, from neighbours and from
    // opposite ends, in either order.
    const float at[] = {-2.0f, 0.0f, 4.0f, 10.0f, 12.0f, 25.0f, lane.length(), lane.length() + 3};
    for (float p : at) {
        for (float d : at) {
            Vec3 position, direction;
            lane.GetPathPoints(p, d, position, direction);
            EXPECT_EQ(position, lane.GetPathPosition(p)) << p << " " << d;
            EXPECT_EQ(direction, lane.GetPathDirection(d)) << p << " " << d;
        }
        Vec3 position, direction;
        lane.GetPathPose(p, position, direction);
        EXPECT_EQ(position, lane.GetPathPosition(p)) << p;
        EXPECT_EQ(direction, lane.GetPathDirection(p)) << p;
    }
}

TEST(TrafficPath, RefusesLanesWithoutASegment) {
    TrafficScene scene;
    TrafficPath& single = scene.Lane({{0, 0, 0}});
    EXPECT_THROW(single.GetPathPosition(1), std::logic_error);
    // The first two waypoints coincide, so the first segment has no length and the look-up at 0
    // throws, while 3 falls into the 5 m segment after it. The error depends on the segment asked
    // for, not on the lane as a whole.
    TrafficPath& doubled = scene.Lane({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}});
    EXPECT_THROW(doubled.GetPathDirection(0), std::logic_error);
    EXPECT_NO_THROW(doubled.GetPathPosition(3));  // the second segment is sound
}

// A tracker on a bare object next to a straight lane along +z.
struct TrackerScene : TrafficScene {
    TrafficPath& lane = Lane({{0, 0, 0}, {0, 0, 25}, {0, 0, 50}, {0, 0, 75}, {0, 0, 100}});
    GameObject* object = nullptr;
    TrafficPathTracker* tracker = nullptr;

    explicit TrackerScene(Vec3 at) {
        runtime->Build([&] {
            // The position is set before the tracker is added, so the tracker cannot pick up any
            // other starting place.
            object = &runtime->CreateObject("Follower");
            object->transform().set_position(at);
            tracker = &object->AddComponent<TrafficPathTracker>();
        });
        tracker->set_path(&lane);
    }
};

TEST(TrafficPathTracker, ClosesHalfTheGapToAnObjectAheadEachFrame) {
    TrackerScene scene({0, 0, 14});
    scene.tracker->set_progressDistance(10);
    // The gap of 4 m shrinks to 2, 1, 0.5 and 0.25. The frames have zero length, so the step is
    // taken per frame and is not scaled by time.
    const float expected[] = {12, 13, 13.5f, 13.75f};
    for (float e : expected) {
        scene.Frame(0);
        EXPECT_NEAR(scene.tracker->progressDistance(), e, 1e-4f);
    }
}

TEST(TrafficPathTracker, WaitsForAnObjectBehind) {
    TrackerScene scene({0.5f, 0, 7});
    scene.tracker->set_progressDistance(10);
    for (int i = 0; i < 3; ++i) scene.Frame();
    EXPECT_FLOAT_EQ(scene.tracker->progressDistance(), 10.0f);
    // Progress 10 plus the 5 m look-ahead of a standing object. The object's 0.5 m sideways offset
    // does not carry over to the target, which lies on the lane.
    EXPECT_TRUE(VecNear(scene.tracker->targetPointPosition(), {0, 0, 15}, 1e-4f));
    EXPECT_TRUE(VecNear(scene.tracker->targetPointDirection(), {0, 0, 1}, 1e-4f));
}

TEST(TrafficPathTracker, MeasuresSpeedAndKeepsItOverAStandstillFrame) {
    TrackerScene scene({0, 0, 20});
    scene.tracker->set_progressDistance(20);
    scene.Frame(0);  // start: last position taken
    scene.object->transform().Translate({0, 0, 1});
    scene.Frame(0.02f);
    // 1 m in 0.02 s is 50 m/s, which puts the target at 20 + 5 + 0.1 × 50 = 30. Had the progress
    // first moved halfway to the object at 21, the target would be at 30.5.
    EXPECT_NEAR(scene.tracker->speed, 50.0f, 1e-3f);
    // The target looks 5 m + 0.1 s × speed ahead of the progress at the frame's start.
    EXPECT_TRUE(VecNear(scene.tracker->targetPointPosition(), {0, 0, 30}, 1e-4f));
    // A frame of zero length offers no time to divide by, so the last measured speed has to stay.
    scene.Frame(0);
    EXPECT_NEAR(scene.tracker->speed, 50.0f, 1e-3f);
}

TEST(TrafficPathTracker, IsIdleWithoutAPathAndResetKeepsMeasurements) {
    TrackerScene scene({0, 0, 30});
    scene.tracker->set_progressDistance(5);
    scene.Frame();
    const float progress = scene.tracker->progressDistance();
    EXPECT_GT(progress, 5.0f);
    const Vec3 target = scene.tracker->targetPointPosition();
    scene.tracker->ResetState();
    EXPECT_EQ(scene.tracker->path(), nullptr);
    EXPECT_EQ(scene.tracker->progressDistance(), 0.0f);
    scene.object->transform().Translate({0, 0, 10});
    scene.Frame();
    // Without a path the frame updates nothing: the object now stands at z 40, but the last
    // position is still 30 and the target is where it was before the reset.
    EXPECT_EQ(scene.tracker->targetPointPosition(), target);
    EXPECT_EQ(scene.tracker->lastPosition, (Vec3{0, 0, 30}));
}

TEST(TrafficPathTracker, TargetFinishesBeforeTheProgressDoes) {
    TrackerScene scene({0, 0, 0});
    struct Case {
        float progress, speed;
        bool targetFinished, finished;
    };
    // No frame runs here, so both answers follow directly from the values set. The lane counts as
    // finished somewhere between 99.9 and 99.96 of its 100 m. The target applies that limit to
    // progress + 5 + 0.1 × speed: at speed 10, 93.96 gives 99.96 and is finished, while 93 gives
    // 99 and is not.
    const Case cases[] = {
        {94.9f, 0, false, false}, {94.96f, 0, true, false}, {99.9f, 0, true, false},
        {99.96f, 0, true, true},  {93.0f, 10, false, false}, {93.96f, 10, true, false},
    };
    for (const Case& c : cases) {
        scene.tracker->set_progressDistance(c.progress);
        scene.tracker->speed = c.speed;
        EXPECT_EQ(scene.tracker->targetFinished(), c.targetFinished) << c.progress << " at " << c.speed;
        EXPECT_EQ(scene.tracker->finished(), c.finished) << c.progress;
    }
}

}  // namespace
}  // namespace Kestrel::TrafficTesting
