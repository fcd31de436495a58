/*
 * Tests Drivetrain alone, without a controller: gear, gas and engine speed go in through its
 * setters, and torque and damping are read back from two powered wheels. In gear, the engine speed
 * follows the wheels; in neutral, it follows the gas. Tests that need spinning wheels disable the
 * drivetrain, turn the wheels by hand and enable it again, because an enabled drivetrain writes
 * the wheel torque itself in each step.
 */
#include "vehicle/drivetrain.h"

#include <gtest/gtest.h>

#include "vehicle_rig.h"

namespace Corvid::Vehicle {
namespace {

using Testing::GearListener;
using Testing::Rig;

// A floating body (no ground, no gravity) with two powered wheels: their spin comes only from
// the drivetrain's torque, or from what a test puts on them.
struct DrivetrainRig : Rig {
    Drivetrain* drivetrain = nullptr;
    GearListener<Drivetrain>* listener = nullptr;
    DrivetrainRig() {
        Build({{-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}}, [&](Kestrel::Engine::GameObject& car) {
            drivetrain = &car.AddComponent<Drivetrain>();
            listener = &car.AddComponent<GearListener<Drivetrain>>();
            listener->sender = drivetrain;
        });
        // Assigned before the first frame, so the drivetrain has its wheels from the first step
        // on.
        drivetrain->poweredWheels = {wheels[0], wheels[1]};
        Frame(0);
    }
};

TEST(Drivetrain, GearIsClampedAndEachChangeIsAnnouncedBeforeItIsStored) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    EXPECT_EQ(d.maxGear(), 6);
    // Seven calls give five messages: the repeated 3 and the repeated -1 are silent. Comparison
    // uses the clamped gear, so 9 is announced as 6, and -5 as -1. A receiver that calls gear()
    // during the message still gets the old gear; the new one is in the argument.
    const struct { int32_t set, engaged; } steps[] = {{3, 3}, {3, 3}, {0, 0}, {9, 6}, {-5, -1}, {-1, -1}, {1, 1}};
    std::vector<std::pair<int32_t, int32_t>> expected;  // argument, gear() during the message
    int32_t previous = 0;
    for (auto s : steps) {
        d.set_gear(s.set);
        EXPECT_EQ(d.gear(), s.engaged);
        if (s.engaged != previous) expected.emplace_back(s.engaged, previous);
        previous = s.engaged;
    }
    ASSERT_EQ(rig.listener->heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rig.listener->heard[i].argument, expected[i].first) << i;
        EXPECT_EQ(rig.listener->heard[i].gearDuringMessage, expected[i].second) << i;
    }
    EXPECT_TRUE(rig.runtime->errors().empty());  // no receiver is required
}

TEST(Drivetrain, GearRatioGasAndRpmSettersKeepTheirRanges) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    // Neutral has ratio 0, and reverse carries its direction in a negative ratio, so gas never has
    // to be negative.
    const struct { int32_t gear; float ratio; } ratios[] = {{1, 3.2f}, {6, 0.58f}, {0, 0}, {-1, -2.9f}};
    for (auto r : ratios) {
        d.set_gear(r.gear);
        EXPECT_FLOAT_EQ(d.currentGearRatio(), r.ratio);
    }
    d.set_gas(1.7f);
    EXPECT_FLOAT_EQ(d.gas(), 1.0f);
    d.set_gas(-0.1f);
    EXPECT_FLOAT_EQ(d.gas(), 0.0f);
    d.set_rpm(50);
    EXPECT_FLOAT_EQ(d.rpm(), 1000.0f);
    d.set_rpm(12000);
    EXPECT_FLOAT_EQ(d.rpm(), 8000.0f);
}

TEST(Drivetrain, InGearAtRestReadsIdleAndSplitsTheTorqueEvenly) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    d.set_gear(1);
    d.set_gas(0.5f);
    rig.Frame();
    EXPECT_FLOAT_EQ(d.rpm(), 1000.0f);
    for (Wheel* w : rig.wheels) {
        // 0.5 * 10 * 3.2 * 3.7 = 59.2 for the axle, so 29.6 for each wheel.
        EXPECT_NEAR(w->torque(), 0.5f * 10 * 3.2f * 3.7f / 2, 1e-3f);
        // An eighth of the 1.2 expected at the rev limit, just as 1000 rpm is an eighth of 8000.
        EXPECT_NEAR(w->damping(), 0.15f, 1e-6f);
    }
    // Reverse: negative torque for positive gas.
    d.set_gear(-1);
    rig.Frame();
    for (Wheel* w : rig.wheels) EXPECT_LT(w->torque(), 0.0f);
}

TEST(Drivetrain, EngineSpeedComesFromTheMeanWheelSpeedInEitherDirection) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    d.set_enabled(false);  // spin the wheels by hand first
    for (int i = 0; i < 10; ++i) {
        // Unequal torques make the wheel speeds differ, so that reading one wheel instead of the
        // mean would fail.
        rig.wheels[0]->set_torque(-60);
        rig.wheels[1]->set_torque(-20);
        rig.Frame();
    }
    rig.wheels[0]->set_torque(0);
    rig.wheels[1]->set_torque(0);
    const float w = 0.5f * (rig.wheels[0]->rpm() + rig.wheels[1]->rpm());
    ASSERT_LT(w, -10.0f);  // both turn backwards, at different speeds
    d.set_enabled(true);
    d.set_gear(2);
    rig.Frame();  // the drivetrain reads the wheels before they step
    // Wheel speed is added on top of idle, by magnitude: a mean of -100 rpm would give 1000 + 100
    // * 3.7 * 1.9 = 1703.
    EXPECT_NEAR(d.rpm(), 1000.0f + std::fabs(w * 3.7f * 1.9f), 0.5f);
}

TEST(Drivetrain, AtTheRevLimitThereIsNoTorqueButFullEngineBraking) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    d.set_enabled(false);
    for (int i = 0; i < 50; ++i) {
        for (Wheel* w : rig.wheels) w->set_torque(500);
        rig.Frame();
    }
    // With the 1000 rpm of idle added, more than 7000 here puts the engine past its limit of 8000.
    // That takes about 591 wheel rpm in first gear.
    ASSERT_GT(rig.wheels[0]->rpm() * 3.2f * 3.7f, 7000.0f);
    d.set_enabled(true);
    d.set_gear(1);
    // Full gas, so the zero torque below can only come from the rev limit.
    d.set_gas(1);
    rig.Frame();
    EXPECT_FLOAT_EQ(d.rpm(), 8000.0f);
    for (Wheel* w : rig.wheels) {
        EXPECT_FLOAT_EQ(w->torque(), 0.0f);
        EXPECT_NEAR(w->damping(), 1.2f, 1e-6f);
    }
}

// No gear is set, so the rig stays in neutral. The rule used in gear would give a constant 1000
// rpm with a ratio of 0, hence the separate one tested here.
TEST(Drivetrain, InNeutralTheEngineRevsFreelyAndLetsTheWheelsGo) {
    DrivetrainRig rig;
    Drivetrain& d = *rig.drivetrain;
    const float dt = 0.02f;
    rig.Frame();  // the first step brings rpm from 0 into range
    EXPECT_FLOAT_EQ(d.rpm(), 1000.0f);
    d.set_gas(1);
    float expected = 1000;
    // The engine gains 550 rpm per frame and reaches 8000 in the 13th; the remaining frames check
    // that it holds there.
    for (int i = 0; i < 20; ++i) {
        rig.Frame();
        expected = std::min(expected + 27500 * dt, 8000.0f);
        EXPECT_NEAR(d.rpm(), expected, 0.05f) << i;
    }
    EXPECT_FLOAT_EQ(d.rpm(), 8000.0f);
    d.set_gas(0);
    // Falling is slower, 50 rpm per frame: 140 frames down to idle, then 60 more to show that it
    // stops at 1000.
    for (int i = 0; i < 200; ++i) {
        rig.Frame();
        expected = std::max(expected - 2500 * dt, 1000.0f);
        EXPECT_NEAR(d.rpm(), expected, 0.05f) << i;
    }
    EXPECT_FLOAT_EQ(d.rpm(), 1000.0f);
    for (Wheel* w : rig.wheels) {
        EXPECT_FLOAT_EQ(w->torque(), 0.0f);
        EXPECT_FLOAT_EQ(w->damping(), 0.0f);
    }
}

}  // namespace
}  // namespace Corvid::Vehicle
