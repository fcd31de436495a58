// The one entry point that drives the player car. Input sources set four targets and request
// gears; every frame the controller moves its rates toward the targets at limited speeds, hands
// them to steering, drivetrain and brakes, and runs a gear change as a short neutral interval with
// the gas cut.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;
class Brakes;
class Drivetrain;
class Steering;

class CarController : public Engine::Component {
public:
    Engine::Ref<Steering> steering;
    Engine::Ref<Drivetrain> drivetrain;
    Engine::Ref<Brakes> brakes;
    float maxSteerRateVelocity = 10.0f;      // per second: lock to lock in 0.2 s
    float maxGasRateVelocity = 10.0f;        // per second
    float maxBrakeRateVelocity = 10.0f;      // per second
    float maxHandBrakeRateVelocity = 10.0f;  // per second
    float shiftTime = 0.05f;                 // s of neutral in a gear change

    // Targets and rates are not clamped here; what is handed on is.
    float steerRateTarget() const { return steerRateTarget_; }
    void set_steerRateTarget(float v) { steerRateTarget_ = v; }
    float currentSteerRate() const { return currentSteerRate_; }
    void set_currentSteerRate(float v) { currentSteerRate_ = v; }
    float gasRateTarget() const { return gasRateTarget_; }
    void set_gasRateTarget(float v) { gasRateTarget_ = v; }
    float currentGasRate() const { return currentGasRate_; }
    void set_currentGasRate(float v) { currentGasRate_ = v; }
    float currentBrakeRate() const { return currentBrakeRate_; }
    void set_currentBrakeRate(float v) { currentBrakeRate_ = v; }
    float brakeRateTarget() const { return brakeRateTarget_; }
    void set_brakeRateTarget(float v) { brakeRateTarget_ = v; }
    float currentHandBrakeRate() const { return currentHandBrakeRate_; }
    void set_currentHandBrakeRate(float v) { currentHandBrakeRate_ = v; }
    float handBrakeRateTarget() const { return handBrakeRateTarget_; }
    void set_handBrakeRateTarget(float v) { handBrakeRateTarget_ = v; }
    int32_t shiftTarget() const { return shiftTarget_; }
    void set_shiftTarget(int32_t v) { shiftTarget_ = v; }
    int32_t currentGear() const { return currentGear_; }
    void set_currentGear(int32_t v) { currentGear_ = v; }
    float currentShiftFactor() const { return currentShiftFactor_; }
    void set_currentShiftFactor(float v) { currentShiftFactor_ = v; }
    bool isShifting() const { return currentShiftFactor_ < 1.0f; }

    void InputSteering(float steer) { steerRateTarget_ = steer; }
    void InputGas(float gas) { gasRateTarget_ = gas; }
    void InputBrake(float brake) { brakeRateTarget_ = brake; }
    void InputHandBrake(float handBrake) { handBrakeRateTarget_ = handBrake; }
    // Requests `gear`; ignored below -1, above the drivetrain's maxGear, or when already engaged.
    void Shift(int32_t gear);
    void Shift() { Shift(shiftTarget_ + 1); }    // counts from the target, not the engaged gear
    void Unshift() { Shift(shiftTarget_ - 1); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    float steerRateTarget_ = 0, currentSteerRate_ = 0;
    float gasRateTarget_ = 0, currentGasRate_ = 0;
    float currentBrakeRate_ = 0, brakeRateTarget_ = 0;
    float currentHandBrakeRate_ = 0, handBrakeRateTarget_ = 0;
    int32_t shiftTarget_ = 1;
    int32_t currentGear_ = 1;
    float currentShiftFactor_ = 1;
};

}  // namespace Corvid::Vehicle
