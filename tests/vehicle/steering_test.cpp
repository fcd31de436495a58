#include "vehicle/steering.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "player_car_scene.h"
#include "vehicle/wheel.h"

namespace Corvid::Vehicle {
namespace {

using Testing::PlayerCarScene;

// The player car has the documented example geometry: track 1.6 m, wheelbase 2.6 m.
TEST(Steering, AckermannGivesTheOuterAngleOfTheWorkedExamples) {
    PlayerCarScene scene;
    Steering& steering = scene.Get<Steering>();
    ASSERT_FLOAT_EQ(steering.axelTrack, 1.6f);
    ASSERT_FLOAT_EQ(steering.wheelbase, 2.6f);
    const struct { float coefficient, inner, outer; } cases[] = {
        {1, 45, 31.76f}, {0.5f, 45, 38.38f}, {1, 30, 23.07f}, {1, 10, 9.04f}, {1, 0, 0},
        {3, 45, 31.76f},   // clamped to 1
        {-1, 45, 45},      // clamped to 0: parallel steering
        {0, 30, 30},
    };
    for (auto c : cases) {
        steering.ackermannCoefficient = c.coefficient;
        EXPECT_NEAR(steering.Ackermann(c.inner), c.outer, 0.005f) << c.coefficient << " " << c.inner;
    }
}

TEST(Steering, SetAngleRateSplitsIntoInnerAndOuterWheelWithToe) {
    PlayerCarScene scene;
    Steering& steering = scene.Get<Steering>();
    const float outer45 = steering.Ackermann(45);
    const struct { float rate, left, right; } cases[] = {
        {0, 1, -1},
        {1, outer45 + 1, 44},
        {2, outer45 + 1, 44},
        {-1, -44, -(outer45 + 1)},
        {-7, -44, -(outer45 + 1)},
        {0.5f, steering.Ackermann(22.5f) + 1, 21.5f},
    };
    for (auto c : cases) {
        steering.SetAngleRate(c.rate);
        EXPECT_NEAR(steering.steerAngleLeft(), c.left, 1e-4f) << c.rate;
        EXPECT_NEAR(steering.steerAngleRight(), c.right, 1e-4f) << c.rate;
    }
}

TEST(Steering, StartsStraightWithToeAndHandsTheAnglesToTheFrontWheelsEachStep) {
    PlayerCarScene scene;
    Steering& steering = scene.Get<Steering>();
    EXPECT_FLOAT_EQ(steering.steerAngleLeft(), 1.0f);
    EXPECT_FLOAT_EQ(steering.steerAngleRight(), -1.0f);
    Wheel& fl = *scene.Child("WheelFL").GetComponent<Wheel>();
    Wheel& fr = *scene.Child("WheelFR").GetComponent<Wheel>();
    steering.set_steerAngleLeft(12.5f);
    steering.set_steerAngleRight(10.0f);
    EXPECT_FLOAT_EQ(fl.angle(), 0.0f);  // not before a physics step
    scene.runtime->Frame(0.02f);
    // The car controller set the rate 0 in that frame's OnFrame, after the physics step.
    EXPECT_FLOAT_EQ(fl.angle(), 12.5f);
    EXPECT_FLOAT_EQ(fr.angle(), 10.0f);
    scene.runtime->Frame(0.02f);
    EXPECT_FLOAT_EQ(fl.angle(), 1.0f);
    EXPECT_FLOAT_EQ(fr.angle(), -1.0f);
    EXPECT_FLOAT_EQ(fl.GetComponent<Kestrel::Engine::WheelCollider>()->steerAngle, 1.0f);
}

// A car built without its geometry: a debug build stops with what to set; a release build steers
// both wheels alike (no Ackermann) instead of giving the right wheel a NaN angle.
TEST(SteeringDeathTest, WithoutTheCarsGeometryDebugStopsAndReleaseSteersBothWheelsAlike) {
    Kestrel::Engine::Runtime rt;
    rt.printErrors = false;
    Steering& steering = rt.CreateObject("Car").AddComponent<Steering>();
    EXPECT_DEBUG_DEATH(rt.Frame(0.02f), "axelTrack and wheelbase");
    const struct { float rate, left, right; } cases[] = {{0, 1, -1}, {1, 46, 44}, {-0.5f, -21.5f, -23.5f}};
    for (auto c : cases) {
        steering.SetAngleRate(c.rate);
        EXPECT_FLOAT_EQ(steering.steerAngleLeft(), c.left) << c.rate;
        EXPECT_FLOAT_EQ(steering.steerAngleRight(), c.right) << c.rate;
    }
}

}  // namespace
}  // namespace Corvid::Vehicle
