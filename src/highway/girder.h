// The girder carrying the elevated road.
#pragma once

#include "platform/runtime/scene.h"

namespace Corvid::Highway {

struct Girder {
    Kestrel::Engine::Template model;
    float width = 0.0f;   // m; set in the asset
    float length = 0.0f;  // m
    float height = 0.0f;  // m
};

}  // namespace Corvid::Highway
