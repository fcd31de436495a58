// The player's controls on the car (tilt steering, pedal buttons, swipes). The session only
// switches them on and off; the controls themselves arrive with the touch input.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel {

class CarTiltController : public Engine::Component {};

}  // namespace Kestrel
