// Applies the player's car setup from the profile when the car starts: final drive ratio, maximum
// steering angle and the front/rear balance of anti-roll stiffness, each moved symmetrically
// around the car's own value (a setting of 0.5 leaves the car as built).
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class Drivetrain;
class Stabilizer;
class Steering;
}  // namespace Corvid::Vehicle

namespace Kestrel {

class CarSettingChanger : public Engine::Component {
public:
    Engine::Ref<Corvid::Vehicle::Drivetrain> drivetrain;
    float finalDriveRatioAmplitude = 0.5f;  // largest change of the final drive ratio
    Engine::Ref<Corvid::Vehicle::Steering> steering;
    float steerAngleAmplitude = 10.0f;      // degrees, largest change of the maximum steering angle
    Engine::Ref<Corvid::Vehicle::Stabilizer> frontStabilizer;
    Engine::Ref<Corvid::Vehicle::Stabilizer> rearStabilizer;
    float stabilityAmplitude = 10000.0f;    // largest change of each anti-roll coefficient
    // The car's own values, captured before the first change.
    float defaultSteerAngle = 0;
    float defaultFinalDriveRatio = 0;
    float defaultSuspensionFront = 0;
    float defaultSuspensionRear = 0;

    // Applies the profile's settings from the captured defaults. Without an application object
    // (a test track, a tool) there is no profile, and the car stays as built.
    void Change();

protected:
    void OnStart() override;
};

}  // namespace Kestrel
