// The traffic cars: a saloon, a hatchback, a van and a lorry, each a template of one rigid body
// with box colliders on "Traffic", a TrafficPathTracker and a TrafficMove. The origin is on the
// ground under the car's centre, as on the player car.
#pragma once

#include <vector>

#include "platform/runtime/scene.h"

namespace Kestrel::Content {

std::vector<Engine::Template> TrafficCarTemplates();

}  // namespace Kestrel::Content
