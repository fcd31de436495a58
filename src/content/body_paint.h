// The materials that make up the player car's body paint, shared by the car's meshes and painted
// by the profile's body colour.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/material.h"

namespace Kestrel::Content {

const std::vector<std::shared_ptr<Engine::Material>>& BodyPaintMaterials();

}  // namespace Kestrel::Content
