// The readme of the title menus (rich text, lines ending in CR LF): how to drive, the game modes,
// and the credits of the libraries the interface and the look are made with. The controls are the
// touch screen's and the tilt's on a device that has both; elsewhere they are the keys and pad
// buttons of the bindings table as the player has it.
#pragma once

#include <string>

#include "platform/runtime/input.h"

namespace Kestrel {

std::string ReadmeText(const Engine::Input::Capabilities& device, const Engine::InputBindings& bindings);

// The credits section alone, header included.
std::string CreditsText();

}  // namespace Kestrel
