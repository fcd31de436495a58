// The player car: a sports car of 1400 kg on 0.33 m wheels, rear-wheel drive, with the vehicle
// components at their own defaults and the body, suspension and tyre values tuned here.
//
// Object tree (names are what tests and scenes look up):
//   PlayerCar          tag "Player", layer "Player": Rigidbody, CarBody, Stabilizer (front, rear),
//                      Drivetrain, Steering, Brakes, CarController, AutomaticTransmission (off),
//                      PlayerCarInput (off), CarSettingChanger
//     BodyLower, BodyCabin   box colliders
//     CenterOfMass           marker
//     WheelFL, WheelFR, WheelRL, WheelRR   WheelCollider + Wheel (+ AntiOversteer on the front)
// The body's origin is on the ground under the car's centre when it rests on its wheels.
#pragma once

#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

inline constexpr const char* kPlayerCarName = "PlayerCar";
inline constexpr const char* kWheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// Builds the car at the origin facing +z; an Engine::Template.
Engine::GameObject& BuildPlayerCar(Engine::Scene& scene);

// The same car's look alone, without physics or controls (body in the body paint, trim, lamps, the
// four wheels resting on the ground): what the title's turntable shows. Origin on the ground under
// the car's centre, facing +z.
Engine::GameObject& BuildPlayerCarModel(Engine::Scene& scene);

}  // namespace Kestrel::Content
