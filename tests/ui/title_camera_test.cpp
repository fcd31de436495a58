// The title camera in small lane scenes: it flies on without a lane, takes the lane whose origin is
// nearest, moves on to the next lane at a lane's end, and turns at a limited rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../traffic/traffic_scene.h"
#include "platform/runtime/camera.h"
#include "ui/title_camera.h"

namespace Kestrel {
namespace {

using Corvid::Traffic::TrafficPath;
using Corvid::Traffic::TrafficPathTracker;
using Engine::Quat;
using Engine::Vec3;
using TrafficTesting::TrafficScene;

struct TitleScene : TrafficScene {
    TitleCamera* camera = nullptr;
    TrafficPathTracker* tracker = nullptr;

    Engine::Transform& pose() const { return camera->transform(); }

    // The camera at `position` facing `rotation`, optionally already on `lane`.
    void Camera(Vec3 position, Quat rotation, float speed, TrafficPath* lane = nullptr) {
        runtime->Build([&] {
            Engine::GameObject& o = runtime->CreateObject("TitleCamera");
            o.transform().SetPositionAndRotation(position, rotation);
            o.AddComponent<Engine::Camera>();
            tracker = &o.AddComponent<TrafficPathTracker>();
            tracker->set_path(lane);
            camera = &o.AddComponent<TitleCamera>();
            camera->speed = speed;
        });
    }
};

TEST(TitleCamera, WithoutLaneInReachFliesStraightOnTurningTowardTheLastAimPoint) {
    TitleScene s;
    s.Lane({{40, 0, -30}, {40, 0, -60}});  // 30 m behind: out of the 20 m search
    s.Camera({40, 0, 0}, Quat::Identity(), 10.0f);
    s.camera->height = 5;  // aim point (0, 5, 0): the tracker's look-ahead point has never moved
    const Vec3 aim{0, 5, 0};
    float lastAngle = Engine::Angle(s.pose().forward(), aim - s.pose().position());
    for (int i = 0; i < 20; ++i) {
        const Vec3 before = s.pose().position();
        s.Frame(0.05f);
        EXPECT_EQ(s.tracker->path(), nullptr);
        const Vec3 moved = s.pose().position() - before;
        EXPECT_NEAR(moved.Length(), 0.5f, 1e-4f);
        EXPECT_LT(Engine::Angle(moved, s.pose().forward()), 0.01f);
        const float angle = Engine::Angle(s.pose().forward(), aim - s.pose().position());
        EXPECT_LT(angle, lastAngle);
        lastAngle = angle;
    }
}

TEST(TitleCamera, TakesTheLaneWhoseOriginIsNearestNotTheLanePassingNearest) {
    TitleScene s;
    TrafficPath& passing = s.Lane({{12, 0, 0}, {-12, 0, 0.5f}}, "Passing");  // runs 0.5 m from the camera
    TrafficPath& starting = s.Lane({{0, 0, 8}, {0, 0, 40}}, "Starting");
    s.Lane({{0, 0, -25}, {0, 0, -60}}, "OutOfReach");
    s.Camera({0, 0, 0}, Quat::Identity(), 0.0f);
    s.Frame(0.05f);
    EXPECT_EQ(s.tracker->path(), &starting);
    EXPECT_NE(s.tracker->path(), &passing);
}

// Follows a chain of 50 m lanes end to end: each lane end hands over to the next lane, whose origin
// is then the nearest, and the camera stays over the lanes.
TEST(TitleCamera, FollowsLanesAndPicksTheNextLaneAtEachEnd) {
    TitleScene s;
    std::vector<TrafficPath*> lanes;
    for (int k = 0; k < 4; ++k)
        lanes.push_back(&s.Lane({{0, 0, 50.0f * k}, {0, 0, 50.0f * k + 25}, {0, 0, 50.0f * k + 50}}));
    s.Camera({2, 1, -3}, Quat::Identity(), 12.0f);
    s.camera->height = 1;
    std::vector<TrafficPath*> visited;
    for (int i = 0; i < 60 * 20 && s.pose().position().z < 190; ++i) {
        s.Frame(1.0f / 60.0f);
        if (visited.empty() || visited.back() != s.tracker->path()) visited.push_back(s.tracker->path());
        if (s.pose().position().z > 20) {
            EXPECT_LT(std::fabs(s.pose().position().x), 1.0f) << "frame " << i;
            EXPECT_NEAR(s.pose().position().y, 1.0f, 0.5f) << "frame " << i;
        }
    }
    EXPECT_GT(s.pose().position().z, 190.0f);
    EXPECT_EQ(visited, lanes);
}

// When the look-ahead point reaches the end, the lane search runs again; the lane just finished
// is taken again, from its start, when its origin is the nearest.
TEST(TitleCamera, AtTheLaneEndTakesTheNearestOriginEvenTheFinishedLane) {
    struct Case {
        const char* name;
        Vec3 nextOrigin;
        bool nextWins;
    };
    for (const Case& c : {Case{"next lane starts beside the end", {0.5f, 0, 7}, true},
                          Case{"next lane starts far ahead", {0, 0, 19.5f}, false}}) {
        SCOPED_TRACE(c.name);
        TitleScene s;
        TrafficPath& first = s.Lane({{0, 0, 0}, {0, 0, 10}});
        TrafficPath& next = s.Lane({c.nextOrigin, c.nextOrigin + Vec3{0, 0, 30}});
        s.Camera({0, 0, -2}, Quat::Identity(), 5.0f, &first);
        bool switched = false;
        for (int i = 0; i < 200 && !switched; ++i) {
            const float progressBefore = s.tracker->progressDistance();
            s.Frame(0.05f);
            switched = progressBefore > 0 && s.tracker->progressDistance() == 0;
        }
        ASSERT_TRUE(switched);
        EXPECT_EQ(s.tracker->path(), c.nextWins ? &next : &first);
    }
}

// The look-ahead point is put where it appears `degrees` to the right of the camera's forward;
// with no feedback the desired orientation is the look rotation toward it.
TEST(TitleCamera, TurnsAtMostTheAllowedAngleAndTakesANearlyEqualAimExactly) {
    struct Case {
        float degrees, maxDegreesPerSecond, dt;
        float turned;  // degrees from the start orientation after one frame
        bool exact;    // the desired orientation taken exactly
    };
    for (const Case& c : {Case{30, 20, 0.05f, 1, false}, Case{0.1f, 0, 0.05f, 0.1f, true},
                          Case{0.3f, 0, 0.05f, 0, false}}) {
        SCOPED_TRACE(c.degrees);
        TitleScene s;
        const float rad = c.degrees * Engine::kDeg2Rad;
        const Vec3 target{10 * std::sin(rad), 0, 10 * std::cos(rad)};
        TrafficPath& lane = s.Lane({target - Vec3{5, 0, 0}, target + Vec3{15, 0, 0}});  // look-ahead 5 m in
        s.Camera({0, 0, 0}, Quat::Identity(), 0.0f, &lane);
        s.camera->rotationFeedbackFactor = 0;
        s.camera->maxRotationDegreePerSecond = c.maxDegreesPerSecond;
        s.Frame(c.dt);
        ASSERT_EQ(s.tracker->path(), &lane);
        const Vec3 aim = s.tracker->targetPointPosition();
        ASSERT_NEAR(Engine::Angle(Vec3::Forward(), aim), c.degrees, 1e-3f);
        const Quat desired = Engine::Slerp(Engine::LookRotation(aim, Vec3::Up()), Quat::Identity(), 0);
        const Quat now = s.pose().rotation();
        EXPECT_NEAR(Engine::Angle(Vec3::Forward(), now.Forward()), c.turned, 0.02f);
        if (c.exact) {
            EXPECT_EQ(now, desired);
        } else {
            EXPECT_NEAR(Engine::Angle(now.Forward(), aim), c.degrees - c.turned, 0.02f);
        }
        EXPECT_EQ(s.camera->lastRotation, now);
    }
}

}  // namespace
}  // namespace Kestrel
