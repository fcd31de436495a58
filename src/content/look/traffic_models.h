// Traffic vehicles as meshes in the car's frame (origin on the ground under its centre, z
// forward), each shaped to its kind's two outline boxes: the lower one from the sills to the
// waist, the upper one the cabin or a lorry's box body. Built once per kind and shared by copies.
#pragma once

#include <memory>

#include "platform/base/math.h"
#include "platform/render/mesh.h"

namespace Kestrel::Content {

enum class TrafficStyle { Hatchback, Saloon, Van, Lorry };

struct OutlineBox {
    Engine::Vec3 center, size;  // m
};

struct TrafficModel {
    std::shared_ptr<Engine::Mesh> paint;  // drawn in the copy's body colour
    std::shared_ptr<Engine::Mesh> trim;   // vertex-coloured: glass, tyres, grille, chassis
    std::shared_ptr<Engine::Mesh> lamps;  // vertex-coloured, unlit
};

TrafficModel BuildTrafficModel(TrafficStyle style, OutlineBox lower, OutlineBox upper);

}  // namespace Kestrel::Content
