/*
 * Turns the car's pose and velocity into a camera pose once per frame. Speed becomes a factor from
 * 0 to 1 that sets the field of view and the chase distance; one of two branches then builds the
 * pose, and a random offset is added last, so it reaches both views.
 */
#include "controls/vehicle_camera.h"

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/transform.h"

namespace Corvid::Vehicle {

namespace {
// The shake's speed scale: `noise` is the full shake at this speed.
constexpr float kShakeSpeed = 100.0f;  // m/s
}  // namespace

void VehicleCamera::OnStart() { camera = GetComponent<Engine::Camera>(); }

void VehicleCamera::OnAfterFrame() {
    if (!target) return;
    const Engine::Vec3 velocity = target->velocity();
    speed = velocity.Length();
    // Equal limits would divide by zero, so they give 0. With the defaults, 50 m/s gives 0.5: 60
    // degrees, 3.5 m behind.
    const float t = minSpeed == maxSpeed ? 0.0f : Engine::Clamp01((speed - minSpeed) / (maxSpeed - minSpeed));
    if (camera) camera->fieldOfView = minSpeedFieldOfView + t * (maxSpeedFieldOfView - minSpeedFieldOfView);

    const Engine::Transform& car = target->transform();
    const Engine::Vec3 carPosition = car.position();
    const Engine::Quat carRotation = car.rotation();
    Engine::Vec3 position;
    Engine::Quat rotation;
    if (subjective) {
        position = carPosition + carRotation * subjectiveOffset;
        rotation = carRotation;
    } else {
        const float distance = minSpeedDistance + t * (maxSpeedDistance - minSpeedDistance);
        const Engine::Vec3 up = carRotation * Engine::Vec3::Up();
        position = carPosition + up * cameraHeight - (carRotation * Engine::Vec3::Forward()) * distance;
        // World up keeps the horizon level when the car rolls, although the position follows the
        // car's own up.
        rotation = Engine::LookRotation(carPosition + up * targetHeight - position, Engine::Vec3::Up());
    }

    const float s = velocity.Length() / kShakeSpeed;
    Engine::Random& random = runtime().random();
    const float r1 = random.Range(-noise / 2, noise / 2);
    const float r2 = random.Range(-noise / 2, noise / 2);
    // Offsets follow world x and y. At 50 m/s with noise 0.5, each stays within 0.125 m.
    position += Engine::Vec3(s * r1, s * r2, 0);

    transform().SetPositionAndRotation(position, rotation);
}

}  // namespace Corvid::Vehicle
