/*
 * Keeps an ordered run of checkpoints and measures it on request. The length is stored, so changes
 * to the run or its ends show only after CalculateLength runs again.
 */
#include "routing/path.h"

#include <algorithm>

namespace Corvid::Routing {

void Path::SetStartAndFinish(Checkpoint* startCheckpoint, Checkpoint* finishCheckpoint) {
    start = startCheckpoint;
    finish = finishCheckpoint;
}

void Path::AddCheckpoint(Checkpoint& checkpoint) { _checkpoints.emplace_back(checkpoint); }

void Path::Reverse() { std::reverse(_checkpoints.begin(), _checkpoints.end()); }

void Path::CalculateLength() {
    // An unset start or finish simply contributes no point.
    std::vector<Engine::Vec3> points;
    points.reserve(_checkpoints.size() + 2);
    if (start) points.push_back(start->position());
    for (const auto& c : _checkpoints) points.push_back(c->position());
    if (finish) points.push_back(finish->position());
    float sum = 0;
    // Points at z = 0, 30 and 70 in a line give 30 + 40 = 70; fewer than two points give 0.
    for (std::size_t i = 1; i < points.size(); ++i) sum += Engine::Distance(points[i - 1], points[i]);
    _length = sum;
}

}  // namespace Corvid::Routing
