// One lane of a road piece in its direction of travel: waypoints in driving order, joined by
// Catmull-Rom segments. Distances along the lane are polyline (chord) distances mapped linearly
// into each segment's curve parameter; waypoint positions are read live, so the lane moves with
// its piece.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"

namespace Corvid::Traffic {

namespace Engine = Kestrel::Engine;
using Kestrel::Engine::Vec3;

class TrafficPath : public Engine::Component {
public:
    // The waypoints, in driving order (set by the scene or SetPoints).
    std::vector<Engine::Ref<Engine::GameObject>> transforms;
    // distances[i]: polyline length from waypoint 0 to waypoint i.
    std::vector<float> distances;
    int32_t editorVisualisationSubsteps = 50;  // editor drawing only

    int32_t numOfWaypoints() const { return static_cast<int32_t>(transforms.size()); }
    float length() const { return distances.empty() ? 0.0f : distances.back(); }

    Vec3 GetWaypoint(int32_t index) const;
    // Not clamped: outside [0, length] the first or last segment's cubic continues.
    Vec3 GetPathPosition(float distance) const;
    Vec3 GetPathDirection(float distance) const;
    // Both at one distance, from one look-up of the segment (the same values as the two above).
    void GetPathPose(float distance, Vec3& position, Vec3& direction) const;
    // The position at one distance and the direction at another, the segment looked up once when
    // both fall into the same one.
    void GetPathPoints(float positionAt, float directionAt, Vec3& position, Vec3& direction) const;
    void SetPoints(const std::vector<Engine::Ref<Engine::GameObject>>& points);
    void CacheDistances();

protected:
    void OnCreate() override;
};

}  // namespace Corvid::Traffic
