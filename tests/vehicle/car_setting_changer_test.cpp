/*
 * Checks how the settings saved in a profile alter the player car when it starts. StartCarWith
 * writes the profile, builds the car, runs one zero-length frame so that CarSettingChanger applies
 * it, and returns the resulting values. The profile has to be filled before that frame. Each call
 * uses a runtime of its own, so no row inherits a car already changed by another.
 */
#include "vehicle/car_setting_changer.h"

#include <gtest/gtest.h>

#include "content/layers.h"
#include "content/player_car.h"
#include "core/program.h"
#include "vehicle/drivetrain.h"
#include "vehicle/stabilizer.h"
#include "vehicle/steering.h"

namespace Kestrel {
namespace {

using Corvid::Vehicle::Drivetrain;
using Corvid::Vehicle::Stabilizer;
using Corvid::Vehicle::Steering;

// Positions in [0, 1], where 0.5 stands for the car's own value.
struct ProfileSetup {
    float finalDrive, steer, suspension;
};
// front and rear are the coefficients of the two stabilizers, which is what the suspension setting
// acts on.
struct CarValues {
    float finalDrive, maxSteer, front, rear;
};

// The player car in a scene with the application object holding a profile with `setup`. The
// application object is kept disabled: its start would leave for the title screen.
CarValues StartCarWith(std::optional<ProfileSetup> setup) {
    Engine::Runtime runtime;
    runtime.printErrors = false;
    Content::SetUpLayers(runtime);
    if (setup) {
        runtime.Build([&] {
            auto& o = runtime.CreateObject("Program");
            auto& program = o.AddComponent<Program>();
            program._audioMixer = &runtime.audioMixer();
            // Done inside Build, before any frame could run the start hook.
            program.set_enabled(false);
        });
        Json::JsonSaveData& data = Program::global()->saveData();
        data.finalDriveRatioSetting = setup->finalDrive;
        data.steerAngleSetting = setup->steer;
        data.suspensionSetting = setup->suspension;
    }
    Engine::GameObject& car = runtime.Instantiate(Content::BuildPlayerCar);
    runtime.Frame(0);
    auto bars = car.GetComponents<Stabilizer>();
    auto& changer = *car.GetComponent<CarSettingChanger>();
    // Pins the component order that the returned front and rear values rely on: the first
    // Stabilizer is the front one. The default checks below hold for any profile, since the
    // changer keeps the built values apart from the adjusted ones.
    EXPECT_EQ(changer.frontStabilizer.get(), bars[0]);
    EXPECT_FLOAT_EQ(changer.defaultFinalDriveRatio, 3.7f);
    EXPECT_FLOAT_EQ(changer.defaultSteerAngle, 45.0f);
    EXPECT_FLOAT_EQ(changer.defaultSuspensionFront, 10000.0f);
    EXPECT_FLOAT_EQ(changer.defaultSuspensionRear, 10000.0f);
    return {car.GetComponent<Drivetrain>()->finalDriveRatio, car.GetComponent<Steering>()->maxSteerAngle,
            bars[0]->coefficient, bars[1]->coefficient};
}

TEST(CarSettingChanger, MovesEachQuantityAroundTheCarsOwnValue) {
    // The last row traced: 3.2 + 0.25 * 1 = 3.45 for the final drive, 35 + 0.75 * 20 = 50 degrees
    // of steering, and 0.25 of the way from 20000 to 0 in front (15000) and from 0 to 20000 at the
    // rear (5000). Front and rear move in opposite directions and always add up to 20000 here.
    const struct { ProfileSetup setup; CarValues expected; } table[] = {
        {{0, 0, 0}, {3.2f, 35, 20000, 0}},
        {{0.5f, 0.5f, 0.5f}, {3.7f, 45, 10000, 10000}},  // the car as built
        {{1, 1, 1}, {4.2f, 55, 0, 20000}},
        {{1.4f, -0.3f, 1.4f}, {4.2f, 35, 0, 20000}},     // outside [0, 1]: clamped
        {{0.25f, 0.75f, 0.25f}, {3.45f, 50, 15000, 5000}},
    };
    for (const auto& row : table) {
        CarValues v = StartCarWith(row.setup);
        EXPECT_NEAR(v.finalDrive, row.expected.finalDrive, 1e-5f);
        EXPECT_NEAR(v.maxSteer, row.expected.maxSteer, 1e-4f);
        EXPECT_NEAR(v.front, row.expected.front, 0.01f);
        EXPECT_NEAR(v.rear, row.expected.rear, 0.01f);
    }
}

TEST(CarSettingChanger, WithoutAnApplicationObjectTheCarStaysAsBuilt) {
    CarValues v = StartCarWith(std::nullopt);
    EXPECT_FLOAT_EQ(v.finalDrive, 3.7f);
    EXPECT_FLOAT_EQ(v.maxSteer, 45.0f);
    EXPECT_FLOAT_EQ(v.front, 10000.0f);
    EXPECT_FLOAT_EQ(v.rear, 10000.0f);
}

}  // namespace
}  // namespace Kestrel
