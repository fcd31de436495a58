#include "vehicle/automatic_transmission.h"

#include <gtest/gtest.h>

#include "player_car_scene.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"

namespace Kestrel {
namespace {

using Corvid::Vehicle::CarController;
using Corvid::Vehicle::Drivetrain;
using Corvid::Vehicle::Testing::PlayerCarScene;

// The documented table: current gear and rpm, the scores of gears 1..6, the choice.
TEST(AutomaticTransmission, ChoosesTheGearWithTheMostTorqueAtTheWheels) {
    PlayerCarScene scene;
    auto& transmission = scene.Get<AutomaticTransmission>();
    auto& drivetrain = scene.Get<Drivetrain>();
    const struct {
        int32_t gear;
        float rpm;
        float scores[6];
        int32_t choice;
    } table[] = {
        {2, 7000, {0, 760.3f, 407.3f, 237.1f, 78.6f, 38.4f}, 2},
        {2, 4000, {1238.6f, 507.8f, 169.1f, 63.3f, 12.1f, 4.6f}, 1},
        {4, 2500, {0, 1127.4f, 468.0f, 196.7f, 45.1f, 17.8f}, 2},
        {5, 3000, {0, 0, 1154.4f, 786.1f, 305.0f, 160.5f}, 3},
        {1, 8000, {0, 352.3f, 146.3f, 61.5f, 14.1f, 5.6f}, 2},
        {6, 8000, {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const auto& row : table) {
        drivetrain.set_gear(row.gear);
        drivetrain.set_rpm(row.rpm);
        const float c = drivetrain.currentGearRatio();
        for (int i = 0; i < 6; ++i) {
            const float gi = drivetrain.gearRatios[static_cast<std::size_t>(i)];
            EXPECT_NEAR(drivetrain.torqueCurve.Evaluate(row.rpm * gi / c) * gi / c, row.scores[i], 0.06f)
                << row.gear << "@" << row.rpm << " gear " << i + 1;
        }
        EXPECT_EQ(transmission.CalculatePreferredGear(), row.choice) << row.gear << "@" << row.rpm;
    }
}

struct TransmissionScene : PlayerCarScene {
    AutomaticTransmission& at = Get<AutomaticTransmission>();
    CarController& controller = Get<CarController>();
    Drivetrain& drivetrain = Get<Drivetrain>();
    TransmissionScene() { at.set_enabled(true); }
    void Frame() { runtime->Frame(0.02f); }
};

TEST(AutomaticTransmission, NeverShiftsOutOfOrIntoReverseOrNeutral) {
    for (int32_t gear : {0, -1}) {
        TransmissionScene s;
        s.controller.Shift(gear);
        for (int i = 0; i < 100; ++i) s.Frame();
        EXPECT_EQ(s.drivetrain.gear(), gear);
        EXPECT_FLOAT_EQ(s.at.timer, 0.0f);
    }
    // From a forward gear its choice is always a forward gear.
    TransmissionScene s;
    s.controller.Shift(6);
    for (int i = 0; i < 200; ++i) {
        s.Frame();
        EXPECT_NE(s.drivetrain.gear(), -1);
    }
    EXPECT_GE(s.controller.shiftTarget(), 1);
}

TEST(AutomaticTransmission, WaitsItsResponseTimeAfterEachChange) {
    TransmissionScene s;
    // A car standing still in sixth prefers first: the transmission asks for it in the very frame
    // in which sixth is engaged.
    s.controller.Shift(6);
    for (int i = 0; i < 2; ++i) s.Frame();
    EXPECT_FLOAT_EQ(s.at.timer, 0.0f);
    s.Frame();
    EXPECT_EQ(s.controller.shiftTarget(), 1);
    EXPECT_FLOAT_EQ(s.at.timer, 1.0f);
    // Force a gear it will want to leave; it must wait out the timer (50 frames of 0.02 s).
    s.controller.Shift(4);
    int frames = 0;
    while (s.controller.shiftTarget() == 4 && frames < 200) {
        s.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 52);
    EXPECT_EQ(s.controller.shiftTarget(), 1);
}

}  // namespace
}  // namespace Kestrel
