// The player's sports car as meshes in the car's frame (origin on the ground under its centre,
// z forward): a wedge body with wheel arches, a glasshouse and a rear wing. Built once, shared.
#pragma once

#include <memory>

#include "platform/render/mesh.h"

namespace Kestrel::Content {

struct SportsCarModel {
    std::shared_ptr<Engine::Mesh> body;     // drawn in the first body-paint material
    std::shared_ptr<Engine::Mesh> mirrors;  // in the second one
    std::shared_ptr<Engine::Mesh> trim;     // vertex-coloured: glass, grille
    std::shared_ptr<Engine::Mesh> lamps;    // vertex-coloured, unlit
    std::shared_ptr<Engine::Mesh> wheel;    // one wheel about its own centre, axle along x
};

// Sized for the player car's wheels (below); the arches clear them at rest.
const SportsCarModel& SportsCar();

inline constexpr float kSportsCarWheelRadius = 0.32f;  // m, as the wheel colliders
inline constexpr float kSportsCarWheelbase = 2.6f;     // m
inline constexpr float kSportsCarTyreHalfWidth = 0.12f;  // m: a 245 tyre

}  // namespace Kestrel::Content
