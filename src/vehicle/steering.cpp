#include "vehicle/steering.h"

#include <cmath>

#include "platform/base/assert.h"
#include "platform/base/math.h"
#include "vehicle/wheel.h"

namespace Corvid::Vehicle {

void Steering::SetAngleRate(float rate) {
    const float a = Engine::Clamp(rate, -1.0f, 1.0f) * maxSteerAngle;
    if (a > 0) {
        steerAngleRight_ = a - toe;
        steerAngleLeft_ = Ackermann(a) + toe;
    } else {
        steerAngleLeft_ = a + toe;
        steerAngleRight_ = -Ackermann(std::fabs(a)) - toe;
    }
}

float Steering::Ackermann(float biggerAngle) const {
    // Without the car's geometry there is no centre to turn about: both wheels take one angle.
    if (!hasGeometry()) return biggerAngle;
    // Both wheels turn about one centre on the rear axle line; the outer circle is axelTrack wider.
    // tan(0) gives an infinite cotangent and so an outer angle of 0, as it should.
    const float cot = 1.0f / std::tan(biggerAngle * Engine::kDeg2Rad);
    const float outer = std::atan(1.0f / (axelTrack / wheelbase + cot)) * Engine::kRad2Deg;
    float d = Engine::Repeat(outer - biggerAngle, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return biggerAngle + Engine::Clamp01(ackermannCoefficient) * d;
}

void Steering::OnStart() {
    KESTREL_ASSERT(hasGeometry(), "Steering needs the car's axelTrack and wheelbase, both above 0 m: set them where "
                                  "the car is built (without them both wheels steer alike, with no Ackermann)");
    SetAngleRate(0);
}

void Steering::OnPhysicsStep() {
    if (leftWheel) leftWheel->set_angle(steerAngleLeft_);
    if (rightWheel) rightWheel->set_angle(steerAngleRight_);
}

}  // namespace Corvid::Vehicle
