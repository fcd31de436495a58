// The engine and gearbox: every physics step turns gas and gear into drive torque on the powered
// wheels, derives the engine speed from their spin, adds engine braking as extra wheel damping,
// and lets the engine rev freely in neutral. It chooses no gears and smooths no inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/keyframe_curve.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;
class Wheel;

class Drivetrain : public Engine::Component {
public:
    std::vector<Engine::Ref<Wheel>> poweredWheels;  // set on the car; at least one
    // N*m at full gas over rpm: weak low down, strong to 7800, collapsing by 8000 so the engine
    // cannot drive past maxRpm.
    Engine::KeyframeCurve torqueCurve{{0, 0}, {1000, 10}, {5000, 600}, {7800, 800}, {8000, 0}};
    float torqueMultiplier = 1.0f;
    float idlingRpm = 1000.0f;  // lowest engine speed; added to the wheel-derived speed in gear
    float maxRpm = 8000.0f;
    // Extra wheel damping (N*m per rad/s) over rpm: 0.15 at idle, 1.2 at 8000.
    Engine::KeyframeCurve engineBrakingDampingCurve = Engine::KeyframeCurve::Linear(0, 0, 10000, 1.5f);
    float maxRpmVelocityInNRange = 30000.0f;     // rpm/s: rise at full gas in neutral, and the cap
    float rpmDampingVelocityInNRange = 2500.0f;  // rpm/s: fall in neutral
    std::vector<float> gearRatios{3.2f, 1.9f, 1.3f, 1.0f, 0.7f, 0.58f};  // first gear first
    float reverseRatio = 2.9f;     // used negated
    float finalDriveRatio = 3.7f;  // multiplies every gear

    float gas() const { return _gas; }
    void set_gas(float v);  // clamped into [0, 1]
    int32_t gear() const { return _gear; }
    // Clamped into [-1, maxGear]; a change first sends "OnGearChanged" with the new gear to this
    // object's components, then stores it.
    void set_gear(int32_t g);
    float rpm() const { return _rpm; }
    void set_rpm(float v);  // clamped into [idlingRpm, maxRpm]
    int32_t maxGear() const { return static_cast<int32_t>(gearRatios.size()); }
    float currentGearRatio() const;

protected:
    void OnPhysicsStep() override;

private:
    float _gas = 0;
    int32_t _gear = 0;
    float _rpm = 0;
};

}  // namespace Corvid::Vehicle
