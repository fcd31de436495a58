// What one road piece is: its two cross-sections, its bend and its size. The builder makes the
// piece's objects from this and the road's asset records; the record stays on the piece
// (RoadPieceLayout) so that its look can be built from the same description.
#pragma once

#include <memory>
#include <string>

#include "content/road/road_assets.h"
#include "highway/highway_types.h"
#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Content {

struct RoadPiecePlan {
    std::string name;
    HighwayContactType startType = HighwayContactType::片側2車線;
    HighwayContactType finishType = HighwayContactType::片側2車線;
    HighwayDirectionType bend = HighwayDirectionType::straight;
    float length = 400;      // m along the reference line (straights); curves: radius × angle
    float radius = 1000;     // m, curves only
    float angleDegrees = 0;  // curves only: the heading change over the piece

    float Length() const;

    // The reference line at distance s from the start, in the piece's frame.
    struct Frame {
        Engine::Vec3 position;
        Engine::Vec3 forward;
        Engine::Vec3 right;
    };
    Frame At(float s) const;
    // A point x to the right of and y above the reference line at s.
    Engine::Vec3 Point(float s, float x, float y) const;
};

// Kept on the piece's root object: the description it was built from and the records.
class RoadPieceLayout : public Engine::Component {
public:
    RoadPiecePlan plan;
    std::shared_ptr<const RoadAssets> assets;
};

}  // namespace Kestrel::Content
