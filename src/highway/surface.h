// Road surface: how it looks and how tyres and bodies meet it.
#pragma once

#include "platform/physics/physic_material.h"
#include "platform/render/material.h"

namespace Corvid::Highway {

struct Surface {
    Kestrel::Engine::Material material;
    Kestrel::Engine::PhysicMaterial physicMaterial;
};

}  // namespace Corvid::Highway
