/*
 * Runs CarController on the real player car and checks what reaches the drivetrain, steering and
 * brakes. A shift request acts in two parts: neutral is engaged at once, and later frames carry
 * the change to its end. Input calls set targets that the current rates approach frame by frame.
 * The tests therefore count 0.02 s frames, and the number of frames between a request and its
 * check is part of what is being tested.
 */
#include "vehicle/car_controller.h"

#include <gtest/gtest.h>

#include "player_car_scene.h"
#include "vehicle/brakes.h"
#include "vehicle/drivetrain.h"
#include "vehicle/steering.h"
#include "vehicle_rig.h"

namespace Corvid::Vehicle {
namespace {

using Testing::GearListener;
using Testing::PlayerCarScene;

// The base constructor has built the car and run its start hooks before these members are
// initialised, which is why they can call Get. First gear is thus engaged before the listener is
// attached, so Heard() holds just the changes a test makes itself.
struct ControllerScene : PlayerCarScene {
    CarController& controller = Get<CarController>();
    Drivetrain& drivetrain = Get<Drivetrain>();
    GearListener<Drivetrain>* listener = nullptr;
    ControllerScene() {
        listener = &car->AddComponent<GearListener<Drivetrain>>();
        listener->sender = &drivetrain;
    }
    void Frame() { runtime->Frame(0.02f); }
    std::vector<int32_t> Heard() const {
        std::vector<int32_t> out;
        for (auto& h : listener->heard) out.push_back(h.argument);
        return out;
    }
};

TEST(CarController, AShiftTimeOfZeroCompletesTheChangeEvenOnAPausedFrame) {
    ControllerScene s;
    s.controller.shiftTime = 0;  // bad content: 0 / 0 would hold the gearbox in neutral for good
    s.controller.Shift(2);
    // No time passes here, so a nonzero shiftTime would leave the change pending, as
    // PausedFramesStandEverythingStill shows. A zero one must finish anyway.
    s.runtime->Frame(0.0f);
    EXPECT_EQ(s.controller.currentGear(), 2);
    EXPECT_EQ(s.drivetrain.gear(), 2);
    EXPECT_FALSE(s.controller.isShifting());
}

TEST(CarController, StartsInFirstGearAndHandsItToTheDrivetrain) {
    ControllerScene s;
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_EQ(s.controller.currentGear(), 1);
    // A factor of 1 or more means that no change is in progress. First gear is engaged at start
    // without an interval.
    EXPECT_FLOAT_EQ(s.controller.currentShiftFactor(), 1.0f);
    EXPECT_FALSE(s.controller.isShifting());
    EXPECT_EQ(s.drivetrain.gear(), 1);
}

TEST(CarController, AGearChangeIsThreeFramesOfNeutralWithTheGasCut) {
    ControllerScene s;
    s.controller.InputGas(1);
    // Full gas takes five frames at 0.2 each; the rest are spare, so the cut below starts from a
    // settled 1.
    for (int i = 0; i < 10; ++i) s.Frame();
    ASSERT_FLOAT_EQ(s.drivetrain.gas(), 1.0f);
    s.controller.Shift(2);
    EXPECT_EQ(s.drivetrain.gear(), 0);  // at once
    EXPECT_TRUE(s.controller.isShifting());
    // Each frame adds 0.4, so 0.8 is still short of 1 and the third frame completes the change.
    // The factor is not capped on completion, hence 1.2.
    const float factors[] = {0.4f, 0.8f, 1.2f};
    for (int i = 0; i < 3; ++i) {
        s.Frame();
        EXPECT_NEAR(s.controller.currentShiftFactor(), factors[i], 1e-5f) << i;
        EXPECT_EQ(s.drivetrain.gear(), i < 2 ? 0 : 2) << i;
        EXPECT_FLOAT_EQ(s.drivetrain.gas(), 0.0f) << i;  // cut through the last neutral frame
    }
    // The gas ramps up again from 0: 0.2 per frame.
    s.Frame();
    EXPECT_NEAR(s.drivetrain.gas(), 0.2f, 1e-5f);
    EXPECT_EQ(s.Heard(), (std::vector<int32_t>{0, 2}));
}

TEST(CarController, ShiftRequestsCountFromTheTargetAndIgnoreImpossibleGears) {
    ControllerScene s;
    CarController& c = s.controller;
    // Ignored: above maxGear, below reverse, the engaged gear.
    for (int32_t g : {7, -2, 1}) {
        c.Shift(g);
        EXPECT_EQ(c.shiftTarget(), 1) << g;
        EXPECT_EQ(c.currentGear(), 1) << g;
    }
    // Unshift in first: neutral at once, no interval.
    c.Unshift();
    EXPECT_EQ(c.shiftTarget(), 0);
    EXPECT_EQ(c.currentGear(), 0);
    // Going to neutral leaves the factor at 1, so there is nothing for later frames to finish. Any
    // other accepted gear resets it to 0.
    EXPECT_FLOAT_EQ(c.currentShiftFactor(), 1.0f);
    s.Frame();
    EXPECT_EQ(s.drivetrain.gear(), 0);
    // Again: into reverse with the interval; a further Unshift in reverse is ignored.
    c.Unshift();
    EXPECT_EQ(c.shiftTarget(), -1);
    EXPECT_FLOAT_EQ(c.currentShiftFactor(), 0.0f);
    for (int i = 0; i < 3; ++i) s.Frame();
    EXPECT_EQ(s.drivetrain.gear(), -1);
    c.Unshift();
    EXPECT_EQ(c.shiftTarget(), -1);
    EXPECT_EQ(c.currentGear(), -1);
}

TEST(CarController, ARequestDuringAChangeRetargetsAndRestartsTheInterval) {
    ControllerScene s;
    CarController& c = s.controller;
    c.Shift(2);
    for (int i = 0; i < 3; ++i) s.Frame();
    ASSERT_EQ(c.currentGear(), 2);
    c.Shift(3);
    s.Frame();
    ASSERT_NEAR(c.currentShiftFactor(), 0.4f, 1e-5f);
    c.Shift();  // 3 -> 4, from the target
    EXPECT_EQ(c.shiftTarget(), 4);
    EXPECT_FLOAT_EQ(c.currentShiftFactor(), 0.0f);
    // Brings the factor back to 0.4, so the 0 expected after Unshift proves a new restart and not
    // a leftover from the previous one.
    s.Frame();
    c.Unshift();  // 4 -> 3
    EXPECT_EQ(c.shiftTarget(), 3);
    EXPECT_FLOAT_EQ(c.currentShiftFactor(), 0.0f);
    c.Shift(0);  // neutral is already the engaged gear
    EXPECT_EQ(c.shiftTarget(), 3);
    // The three frames count from Unshift, the last accepted request. The ignored Shift(0) must
    // neither retarget nor restart.
    for (int i = 0; i < 3; ++i) s.Frame();
    EXPECT_EQ(s.drivetrain.gear(), 3);
}

TEST(CarController, RatesMoveTowardTheirTargetsAtLimitedSpeedAndAreClampedDownstream) {
    ControllerScene s;
    CarController& c = s.controller;
    c.set_currentGasRate(-1);
    c.InputGas(1);
    // 2 units at 10 per second: 0.2 s, ten frames of 0.02 s.
    for (int i = 0; i < 9; ++i) s.Frame();
    // Nine frames give -1 + 9 * 0.2 = 0.8, so the tenth is needed.
    EXPECT_LT(c.currentGasRate(), 1.0f);
    s.Frame();
    EXPECT_FLOAT_EQ(c.currentGasRate(), 1.0f);

    c.InputSteering(-3);  // not clamped here, clamped by the steering
    c.InputBrake(2);
    c.InputHandBrake(0.5f);
    for (int i = 0; i < 20; ++i) s.Frame();
    EXPECT_FLOAT_EQ(c.currentSteerRate(), -3.0f);
    // The steering limits -3 to -1, full left: -45 degrees for the inner wheel, plus 1 degree of
    // toe, gives -44.
    EXPECT_NEAR(s.Get<Steering>().steerAngleLeft(), -44.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.currentBrakeRate(), 2.0f);
    EXPECT_FLOAT_EQ(s.Get<Brakes>().brake(), 1.0f);
    EXPECT_FLOAT_EQ(s.Get<Brakes>().handbrake(), 0.5f);
    c.InputGas(-0.5f);
    // From 1 to -0.5 is 1.5 units, reached in the eighth frame at 0.2 each.
    for (int i = 0; i < 20; ++i) s.Frame();
    EXPECT_FLOAT_EQ(c.currentGasRate(), -0.5f);
    EXPECT_FLOAT_EQ(s.drivetrain.gas(), 0.0f);
}

TEST(CarController, PausedFramesStandEverythingStill) {
    ControllerScene s;
    s.controller.Shift(2);
    s.controller.InputGas(1);
    // Frame still receives 0.02 s, but the time scale turns it into 0, so both the shift factor
    // and the gas stay where the requests left them.
    s.runtime->time().timeScale = 0;
    for (int i = 0; i < 10; ++i) s.Frame();
    EXPECT_FLOAT_EQ(s.controller.currentShiftFactor(), 0.0f);
    EXPECT_FLOAT_EQ(s.controller.currentGasRate(), 0.0f);
}

}  // namespace
}  // namespace Corvid::Vehicle
