// Dashed lane line.
#pragma once

#include "platform/render/material.h"

namespace Corvid::Highway {

struct LineMarker {
    Kestrel::Engine::Material material;
    float length = 8.0f;     // m per dash: the expressway lane-line standard
    float interval = 12.0f;  // m gap between dashes, same standard
};

}  // namespace Corvid::Highway
