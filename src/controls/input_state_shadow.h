// Gives the pedal buttons a pressed look while their pedals are held.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel {

class InputStateShadow : public Engine::Component {
public:
    bool show = false;  // set by the session while the player drives
};

}  // namespace Kestrel
