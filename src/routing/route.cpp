/*
 * Treats the checkpoint lists nested under the edges' paths as one flat sequence, and sums path
 * lengths over the same nesting.
 */
#include "routing/route.h"

#include <stdexcept>

namespace Corvid::Routing {

void Route::AddEdge(Edge& edge) { edges.emplace_back(edge); }

Checkpoint* Route::GetCheckpoint(int32_t index) const {
    if (index < 0) return nullptr;
    std::size_t rest = static_cast<std::size_t>(index);
    for (const auto& edge : edges) {
        for (const auto& path : edge->paths()) {
            const auto& list = path->checkpoints();
            if (rest < list.size()) return list[rest].get();
            // Skips a whole list, leaving an index relative to the next one: with lists of 3 and
            // 2, index 4 becomes 1 and picks the second list's last entry.
            rest -= list.size();
        }
    }
    return nullptr;
}

float Route::totalLength() const {
    float sum = 0;
    for (const auto& edge : edges)
        for (const auto& path : edge->paths()) sum += path->length();
    return sum;
}

Checkpoint* Route::GetCheckpointByDistance(float /*distance*/) const {
    throw std::logic_error("Route::GetCheckpointByDistance is not implemented");
}

}  // namespace Corvid::Routing
