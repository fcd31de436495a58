// An ordered list of edges. Its checkpoints, in route order, are those listed by each path of each
// edge in turn (the paths' start and finish checkpoints are not part of the sequence).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "routing/checkpoint.h"
#include "routing/edge.h"

namespace Corvid::Routing {

class Route : public Engine::Component {
public:
    std::vector<Engine::Ref<Edge>> edges;

    void AddEdge(Edge& edge);
    // The checkpoint at `index` in route order, or null outside the sequence.
    Checkpoint* GetCheckpoint(int32_t index) const;
    // Metres: the sum of the paths' lengths.
    float totalLength() const;
    // Has no behaviour; always throws std::logic_error.
    Checkpoint* GetCheckpointByDistance(float distance) const;
};

}  // namespace Corvid::Routing
