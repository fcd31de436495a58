// Where the mixer hears the scene from. The audio service uses the first live listener.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class AudioListener : public Component {};

}  // namespace Kestrel::Engine
