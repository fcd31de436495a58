// Starts the sky at a random angle about the world's up and turns it slowly, through the sky
// material's "_Rotation" property (degrees).
#pragma once

#include "platform/render/skybox.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class SkyboxRotation : public Engine::Component {
public:
    float argularSpeed = 0.5f;  // degrees/s: one turn in 12 minutes, felt rather than seen
    Engine::Ref<Engine::Skybox> skybox;  // same object, found before the first frame

protected:
    // Reads the material the Skybox has at that moment: a RandomSkybox on the same object must
    // be added before this component so that its pick is in place.
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
