// Expansion joint across the road surface.
#pragma once

#include "platform/render/material.h"

namespace Corvid::Highway {

struct Joint {
    Kestrel::Engine::Material material;
    float length = 0.0f;  // m along the road; set in the asset
    float width = 0.0f;   // m across
};

}  // namespace Corvid::Highway
