/*
 * Turns the three setup fractions in the profile into values on the car's parts. Start must
 * capture the car's own values before Change runs, since Change centres each range on them and
 * would otherwise work from zeros.
 */
#include "vehicle/car_setting_changer.h"

#include "core/program.h"
#include "platform/base/math.h"
#include "vehicle/drivetrain.h"
#include "vehicle/stabilizer.h"
#include "vehicle/steering.h"

namespace Kestrel {

void CarSettingChanger::OnStart() {
    defaultFinalDriveRatio = drivetrain->finalDriveRatio;
    defaultSteerAngle = steering->maxSteerAngle;
    defaultSuspensionFront = frontStabilizer->coefficient;
    defaultSuspensionRear = rearStabilizer->coefficient;
    Change();
}

// Results come from the captured defaults, not from the present values, so repeated calls do not
// add up.
void CarSettingChanger::Change() {
    Program* program = Program::global();
    if (!program) return;
    const Json::JsonSaveData& data = program->saveData();
    // With a default of 3.7 and an amplitude of 0.5, a setting of 0.8 gives 4.0.
    drivetrain->finalDriveRatio = Engine::Lerp(defaultFinalDriveRatio - finalDriveRatioAmplitude,
                                               defaultFinalDriveRatio + finalDriveRatioAmplitude,
                                               data.finalDriveRatioSetting);
    steering->maxSteerAngle = Engine::Lerp(defaultSteerAngle - steerAngleAmplitude,
                                           defaultSteerAngle + steerAngleAmplitude, data.steerAngleSetting);
    // The front takes the inverted fraction: at a setting of 1 it loses stabilityAmplitude while
    // the rear gains it.
    frontStabilizer->coefficient = Engine::Lerp(defaultSuspensionFront - stabilityAmplitude,
                                                defaultSuspensionFront + stabilityAmplitude,
                                                1.0f - data.suspensionSetting);
    rearStabilizer->coefficient = Engine::Lerp(defaultSuspensionRear - stabilityAmplitude,
                                               defaultSuspensionRear + stabilityAmplitude, data.suspensionSetting);
}

}  // namespace Kestrel
