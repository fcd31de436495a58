/*
 * Maps a distance along a piece to a place and directions in the piece's own frame, which starts
 * at the origin heading along +z. A bend is a flat circular arc, and Point adds sideways and
 * upward offsets to what At returns.
 */
#include "content/road/road_piece_plan.h"

#include <cmath>

namespace Kestrel::Content {

using Engine::Vec3;

float RoadPiecePlan::Length() const {
    if (bend == HighwayDirectionType::straight) return length;
    return radius * angleDegrees * Engine::kDeg2Rad;
}

RoadPiecePlan::Frame RoadPiecePlan::At(float s) const {
    if (bend == HighwayDirectionType::straight) return {{0, 0, s}, Vec3::Forward(), Vec3::Right()};
    // A right bend turns the heading toward +x.
    const float sign = bend == HighwayDirectionType::right ? 1.0f : -1.0f;
    // The angle turned so far, in radians: 500 m on a 1000 m radius gives 0.5. The radius must not
    // be zero.
    const float a = s / radius;
    const float sinA = std::sin(a), cosA = std::cos(a);
    return {{sign * radius * (1 - cosA), 0, radius * sinA}, {sign * sinA, 0, cosA}, {cosA, 0, -sign * sinA}};
}

Vec3 RoadPiecePlan::Point(float s, float x, float y) const {
    const Frame f = At(s);
    return f.position + f.right * x + Vec3{0, y, 0};
}

}  // namespace Kestrel::Content
