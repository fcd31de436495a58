// The sky a camera draws behind everything: a Sky material (see material.h) on the camera's object.
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Skybox : public Component {
public:
    Skybox() { SkipUpdateHooks(); }
    std::shared_ptr<Material> material;
};

}  // namespace Kestrel::Engine
