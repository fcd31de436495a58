/*
 * The setters only store clamped values; the physics step passes them on, so the wheels receive a
 * change at the next step.
 */
#include "vehicle/brakes.h"

#include "platform/base/math.h"
#include "vehicle/wheel.h"

namespace Corvid::Vehicle {

void Brakes::set_brake(float v) { _brake = Engine::Clamp01(v); }
void Brakes::set_handbrake(float v) { _handbrake = Engine::Clamp01(v); }

void Brakes::OnPhysicsStep() {
    for (auto& wheel : wheels) {
        if (!wheel) continue;
        wheel->set_brake(_brake);
        wheel->set_handBrake(_handbrake);
    }
}

}  // namespace Corvid::Vehicle
