/*
 * Couples engine and wheels in both directions: in gear the mean wheel speed sets the rpm, which
 * then selects torque and damping for those same wheels. In neutral the rpm follows the gas alone.
 * Gas and gear set between steps reach the wheels at the next physics step.
 */
#include "vehicle/drivetrain.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "platform/base/math.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "vehicle/wheel.h"

namespace Corvid::Vehicle {

void Drivetrain::set_gas(float v) { _gas = Engine::Clamp01(v); }

void Drivetrain::set_gear(int32_t g) {
    g = std::clamp(g, int32_t{-1}, std::max(maxGear(), int32_t{-1}));
    if (g == _gear) return;
    // Receivers see the old gear through gear() and the new one as the argument.
    gameObject().SendMessage("OnGearChanged", std::any(int32_t{g}), Engine::SendMessageOptions::DontRequireReceiver);
    _gear = g;
}

void Drivetrain::set_rpm(float v) { _rpm = std::min(std::max(v, idlingRpm), maxRpm); }

float Drivetrain::currentGearRatio() const {
    if (_gear >= 1 && _gear <= maxGear()) return gearRatios[static_cast<std::size_t>(_gear - 1)];
    // The negative ratio is what turns the drive torque backwards in reverse.
    if (_gear == -1) return -reverseRatio;
    return 0.0f;
}

void Drivetrain::OnPhysicsStep() {
    const float dt = runtime().time().fixedDeltaTime;
    if (_gear != 0) {
        float sum = 0;
        int n = 0;
        for (auto& wheel : poweredWheels) {
            if (!wheel) continue;
            sum += wheel->rpm();
            ++n;
        }
        // With no wheel to average, rpm keeps its last value and the divisions by n are avoided.
        if (n == 0) return;
        const float w = sum / static_cast<float>(n);
        // 300 wheel rpm in first gear gives 1000 + 300 * 3.7 * 3.2 = 4552; fabs makes backward
        // spin raise the rpm too.
        set_rpm(idlingRpm + std::fabs(w * finalDriveRatio * currentGearRatio()));
        const float total = torqueCurve.Evaluate(_rpm) * torqueMultiplier * currentGearRatio() * finalDriveRatio;
        const float braking = engineBrakingDampingCurve.Evaluate(_rpm);
        for (auto& wheel : poweredWheels) {
            if (!wheel) continue;
            // Gas scales the evenly split torque, but the damping below applies at any gas.
            wheel->set_torque(_gas * total / static_cast<float>(n));
            wheel->set_damping(braking);
        }
    } else {
        // Full gas nets 30000 - 2500 = 27500 rpm/s, or 550 rpm in a 0.02 s step.
        const float target = _rpm - rpmDampingVelocityInNRange * dt + _gas * maxRpmVelocityInNRange * dt;
        set_rpm(Engine::MoveTowards(_rpm, target, maxRpmVelocityInNRange * dt));
        for (auto& wheel : poweredWheels) {
            if (!wheel) continue;
            wheel->set_torque(0);
            wheel->set_damping(0);
        }
    }
}

}  // namespace Corvid::Vehicle
