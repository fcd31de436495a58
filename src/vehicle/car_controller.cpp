#include "vehicle/car_controller.h"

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
        currentShiftFactor_ += dt / shiftTime;  // not capped at 1
        if (currentShiftFactor_ >= 1.0f) currentGear_ = shiftTarget_;
    }

    drivetrain->set_gear(currentGear_);
}

}  // namespace Corvid::Vehicle
