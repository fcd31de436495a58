// Front-wheel steering: a steering rate in [-1, 1] becomes separate left and right wheel angles
// (degrees, positive right) with Ackermann geometry and toe-in.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;
class Wheel;

class Steering : public Engine::Component {
public:
    float maxSteerAngle = 45.0f;  // degrees of the inner wheel at full rate
    Engine::Ref<Wheel> leftWheel;
    Engine::Ref<Wheel> rightWheel;
    float axelTrack = 0;   // m between the front wheels; the car sets it (must be positive)
    float wheelbase = 0;   // m between the axles; the car sets it (must be positive)
    // Both are set and positive; asserted at start. Without them: no Ackermann correction.
    bool hasGeometry() const { return axelTrack > 0 && wheelbase > 0; }
    float ackermannCoefficient = 1.0f;  // share of the Ackermann correction, used clamped to [0, 1]
    float toe = 1.0f;      // degrees of toe-in on both wheels

    float steerAngleLeft() const { return steerAngleLeft_; }
    void set_steerAngleLeft(float v) { steerAngleLeft_ = v; }
    float steerAngleRight() const { return steerAngleRight_; }
    void set_steerAngleRight(float v) { steerAngleRight_ = v; }

    // -1 full left .. +1 full right (clamped).
    void SetAngleRate(float rate);
    // The outer wheel's angle for an inner-wheel angle `biggerAngle` (degrees, not negative).
    float Ackermann(float biggerAngle) const;

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    float steerAngleLeft_ = 0;
    float steerAngleRight_ = 0;
};

}  // namespace Corvid::Vehicle
