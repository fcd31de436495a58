// A group of paths between the same two points of a route.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "routing/path.h"

namespace Corvid::Routing {

class Edge : public Engine::Component {
public:
    // Scene data: the edge that follows (kept for the scene, not read by routing) and the paths.
    Engine::Ref<Edge> _next;
    std::vector<Engine::Ref<Path>> _paths;

    const std::vector<Engine::Ref<Path>>& paths() const { return _paths; }
};

}  // namespace Corvid::Routing
