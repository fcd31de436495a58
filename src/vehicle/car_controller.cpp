#include "vehicle/car_controller.h"

#include "platform/base/assert.h"
#include "platform/base/math.h"
#include "platform/runtime/runtime.h"
#include "vehicle/brakes.h"
#include "vehicle/drivetrain.h"
#include "vehicle/steering.h"

namespace Corvid::Vehicle {

void CarController::Shift(int32_t gear) {
    if (gear < -1 || gear > drivetrain->maxGear() || gear == currentGear_) return;
    shiftTarget_ = gear;
    currentGear_ = 0;
    drivetrain->set_gear(0);
    // A change into neutral is complete at once.
    currentShiftFactor_ = shiftTarget_ != 0 ? 0.0f : 1.0f;
}

void CarController::OnStart() {
    KESTREL_ASSERT(shiftTime > 0, "CarController's shiftTime must be above 0 s (the neutral of a gear change): "
                                  "set it on the car (with 0 or less a change completes at once)");
    shiftTarget_ = 1;
    currentGear_ = 1;
    currentShiftFactor_ = 1;
}

void CarController::OnFrame() {
    const float dt = runtime().time().deltaTime;

    currentSteerRate_ = Engine::MoveTowards(currentSteerRate_, steerRateTarget_, maxSteerRateVelocity * dt);
    steering->SetAngleRate(currentSteerRate_);

    if (currentShiftFactor_ < 1.0f)
        currentGasRate_ = 0;  // the gas ramps up again from 0 after the change
    else
        currentGasRate_ = Engine::MoveTowards(currentGasRate_, gasRateTarget_, maxGasRateVelocity * dt);
    drivetrain->set_gas(Engine::Clamp01(currentGasRate_));

    currentBrakeRate_ = Engine::MoveTowards(currentBrakeRate_, brakeRateTarget_, maxBrakeRateVelocity * dt);
    brakes->set_brake(Engine::Clamp01(currentBrakeRate_));

    currentHandBrakeRate_ = Engine::MoveTowards(currentHandBrakeRate_, handBrakeRateTarget_, maxHandBrakeRateVelocity * dt);
    brakes->set_handbrake(Engine::Clamp01(currentHandBrakeRate_));

    if (shiftTarget_ != currentGear_) {
        // Not capped at 1. A shiftTime of 0 or less (bad content) completes the change at once,
        // where dividing by it would stick the gearbox in neutral on a paused frame (0 / 0).
        currentShiftFactor_ = shiftTime > 0 ? currentShiftFactor_ + dt / shiftTime : 1.0f;
        if (currentShiftFactor_ >= 1.0f) currentGear_ = shiftTarget_;
    }

    drivetrain->set_gear(currentGear_);
}

}  // namespace Corvid::Vehicle
