// The sun: a directional light along its object's forward axis. The first active one of the
// scenes lights everything; its shadows follow QualitySettings::shadows.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Light : public Component {
public:
    Light() {
        SkipUpdateHooks();
        ListWhileEnabled<Light>();
    }
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1.0f;
    Color ambient{0.35f, 0.38f, 0.45f, 1};  // sky light on the shadowed side
    bool shadows = true;
    float shadowDistance = 250.0f;  // m from the camera that shadows are drawn to
};

}  // namespace Kestrel::Engine
