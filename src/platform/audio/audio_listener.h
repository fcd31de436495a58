// Where the mix hears the scene from: the first listener to become active and enabled (the
// loading screen's until the title's camera takes over, and so on); its object's position and
// axes place the ear. With none, the last place stands.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class AudioListener : public Component {
public:
    AudioListener() { SkipUpdateHooks(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Kestrel::Engine
