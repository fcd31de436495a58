// Picks the forward gear that gives the most torque at the wheels at the present road speed, at
// most once per responseTime, and only while a forward gear is engaged.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class CarController;
class Drivetrain;
}  // namespace Corvid::Vehicle

namespace Kestrel {

class AutomaticTransmission : public Engine::Component {
public:
    Engine::Ref<Corvid::Vehicle::CarController> controller;
    Engine::Ref<Corvid::Vehicle::Drivetrain> drivetrain;
    float responseTime = 1.0f;  // s, shortest time between two automatic changes
    float timer = 0;            // s left before the next change may happen

    // The forward gear (1..maxGear) the transmission would choose now; ties go to the lower gear.
    int32_t CalculatePreferredGear() const;

protected:
    void OnFrame() override;
};

}  // namespace Kestrel
