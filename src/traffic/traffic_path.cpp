/*
 * Turns a distance along the lane into a point or direction. The cached distances select a
 * segment, a spline is built from the waypoints' current positions, and the distance is scaled to
 * that segment's parameter. Queries first check that the cache matches the waypoint count, so a
 * changed waypoint list needs CacheDistances before the next query.
 */
#include "traffic/traffic_path.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "traffic/catmull_rom_spline.h"

namespace Corvid::Traffic {

using Utility::Curve::CatmullRomSpline;

namespace {

// The segment a distance falls into, by the index of its end waypoint's distance: the first index
// whose distance is at least `distance`, or the last one (0 stands for the first segment too).
int32_t SegmentIndex(const TrafficPath& path, float distance) {
    const std::vector<float>& distances = path.distances;
    // The last distance is left out of the search, so anything beyond it still lands on the last
    // segment. With distances 0, 10, 30: 10 gives 1, 12 gives 2, and 50 also gives 2.
    const auto found = std::lower_bound(distances.begin(), distances.begin() + (path.numOfWaypoints() - 1), distance);
    return static_cast<int32_t>(found - distances.begin());
}

struct Segment {
    CatmullRomSpline curve;
    float start, span;  // distance at its first waypoint, and its length in distance
    // For a segment from 10 to 30, distance 15 gives 0.25 and distance 50 gives 2, past the
    // curve's end.
    float T(float distance) const { return (distance - start) / span; }
};

// Built afresh: waypoints move with their piece.
Segment SegmentOf(const TrafficPath& path, int32_t i) {
    const std::vector<float>& distances = path.distances;
    const int32_t n = path.numOfWaypoints();
    // Index 0 comes up for distances at or before the start; it shares waypoints 0 and 1 with
    // index 1.
    const int32_t a = i == 0 ? 0 : i - 1;
    const int32_t b = i == 0 ? 1 : i;
    std::optional<Vec3> p00, p11;
    if (a >= 1) p00 = path.GetWaypoint(a - 1);
    if (b < n - 1) p11 = path.GetWaypoint(b + 1);
    const float span = distances[b] - distances[a];
    // T divides by the span, so it must be positive; the negated test rejects NaN too.
    if (!(span > 0)) throw std::logic_error("lane path '" + path.gameObject().name + "' has two waypoints in one place");
    return {CatmullRomSpline(p00, path.GetWaypoint(a), path.GetWaypoint(b), p11), distances[a], span};
}

void RequireSegments(const TrafficPath& path) {
    // A lane needs one segment; distances must match the waypoints they were cached from.
    if (path.numOfWaypoints() < 2 || path.distances.size() != path.transforms.size())
        throw std::logic_error("lane path '" + path.gameObject().name + "' has no segment to evaluate");
}

}  // namespace

void TrafficPath::OnCreate() { CacheDistances(); }

Vec3 TrafficPath::GetWaypoint(int32_t index) const {
    // A negative index converts to a huge one, so at() throws std::out_of_range for it as well.
    return transforms.at(static_cast<std::size_t>(index))->transform().position();
}

Vec3 TrafficPath::GetPathPosition(float distance) const {
    RequireSegments(*this);
    const Segment segment = SegmentOf(*this, SegmentIndex(*this, distance));
    return segment.curve.Position(segment.T(distance));
}

Vec3 TrafficPath::GetPathDirection(float distance) const {
    RequireSegments(*this);
    const Segment segment = SegmentOf(*this, SegmentIndex(*this, distance));
    return segment.curve.Direction(segment.T(distance));
}

void TrafficPath::GetPathPose(float distance, Vec3& position, Vec3& direction) const {
    GetPathPoints(distance, distance, position, direction);
}

void TrafficPath::GetPathPoints(float positionAt, float directionAt, Vec3& position, Vec3& direction) const {
    RequireSegments(*this);
    const int32_t i = SegmentIndex(*this, positionAt), j = SegmentIndex(*this, directionAt);
    const Segment segment = SegmentOf(*this, i);
    position = segment.curve.Position(segment.T(positionAt));
    if (j == i) {
        direction = segment.curve.Direction(segment.T(directionAt));
    } else {
        const Segment other = SegmentOf(*this, j);
        direction = other.curve.Direction(other.T(directionAt));
    }
}

void TrafficPath::SetPoints(const std::vector<Engine::Ref<Engine::GameObject>>& points) {
    transforms = points;
    CacheDistances();
}

void TrafficPath::CacheDistances() {
    // Sized to the waypoints even when there are none, which keeps the count check in
    // RequireSegments meaningful. Moving the whole piece rigidly leaves these lengths valid;
    // moving waypoints relative to each other does not.
    distances.assign(transforms.size(), 0.0f);
    for (std::size_t i = 1; i < transforms.size(); ++i)
        distances[i] = distances[i - 1] + Engine::Distance(GetWaypoint(static_cast<int32_t>(i - 1)),
                                                           GetWaypoint(static_cast<int32_t>(i)));
}

}  // namespace Corvid::Traffic
