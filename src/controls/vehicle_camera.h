// Places the game camera after every frame, once the car has moved: a chase view behind and above
// the car whose distance and field of view grow with speed, or a cockpit view fixed to the car.
// Both shake in proportion to speed. No smoothing: the pose is recomputed from the car each frame.
#pragma once

#include "platform/base/math.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;

class VehicleCamera : public Engine::Component {
public:
    Engine::Ref<Engine::Rigidbody> target;   // the car; its velocity and its object's pose are read
    float cameraHeight = 1.0f;               // m above the car's origin along its up (chase view)
    float targetHeight = 1.0f;               // m, look-at point above the car's origin (chase view)
    float minSpeed = 0.0f;                   // m/s: distance and field of view smallest at or below
    float maxSpeed = 100.0f;                 // m/s: largest at or above (360 km/h, near top speed)
    float minSpeedDistance = 3.0f;           // m behind the car at minSpeed
    float maxSpeedDistance = 4.0f;           // m behind the car at maxSpeed
    float minSpeedFieldOfView = 55.0f;       // degrees at minSpeed
    float maxSpeedFieldOfView = 65.0f;       // degrees at maxSpeed: wider reads as faster
    float noise = 0.5f;                      // shake: m per axis at 100 m/s, end to end
    bool subjective = false;                 // cockpit view instead of the chase view
    Engine::Vec3 subjectiveOffset;           // m, cockpit camera in the car's own axes
    Engine::Ref<Engine::Camera> camera;      // found on this object before the first frame
    float speed = 0;                         // m/s, measured in the last frame

protected:
    void OnStart() override;
    void OnAfterFrame() override;
};

}  // namespace Corvid::Vehicle
