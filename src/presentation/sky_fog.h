// Tints its scene's fog with the sky the camera got: the haze the road fades into then meets the
// sky's own horizon instead of one grey for every sky. Reads the sky material's "_FogColor" once,
// before the first frame; a RandomSkybox on the same object must be added first so that its pick
// is in place. Whether there is fog at all stays the options' business.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel {

class SkyFog : public Engine::Component {
public:
    SkyFog() { SkipUpdateHooks(); }

protected:
    void OnStart() override;
};

}  // namespace Kestrel
