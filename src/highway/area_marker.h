// Painted area markings (hatched zones at merges and splits).
#pragma once

#include "platform/render/material.h"

namespace Corvid::Highway {

struct AreaMarker {
    struct Size {
        float x = 0.0f;  // m across
        float y = 0.0f;  // m along
    };
    Kestrel::Engine::Material material;
    Size preferredSize;  // m; set in the asset
};

}  // namespace Corvid::Highway
