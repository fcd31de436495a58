// Draws its object's MeshFilter mesh with a material, lit by the scene's sun, in its shadow and
// casting its own. Inactive objects and objects outside a camera's view are not drawn.
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() {
        SkipUpdateHooks();
        ListWhileEnabled<MeshRenderer>();
    }
    std::shared_ptr<Material> material;  // shared: painting a material repaints every user
    bool castShadows = true;
    bool receiveShadows = true;
    // A closed solid casts from the faces toward the sun alone (the far ones lie behind them);
    // an open mesh (a deck, a sign) casts from both sides.
    bool closedCaster = false;
};

}  // namespace Kestrel::Engine
