// The road chain's choice of bend, as pure functions: the turn weights after the last two bends,
// the weighted draw, and the bend that brings a far road end back toward the origin.
#pragma once

#include "highway/highway_types.h"
#include "platform/base/math.h"

namespace Kestrel {

struct TurnWeights {
    float straight;
    float left;
    float right;
};

// After one turn the opposite turn is likely; after two the same way a third is (all but) ruled out;
// after an S-bend the road nearly always runs straight. Each row adds up to 1.
TurnWeights TurnWeightsAfter(HighwayDirectionType lastLastPiece, HighwayDirectionType lastPiece);

// The bend for a draw `r` from [0, straight + right + left]. Tested straight, then right, then left,
// so a draw equal to the total falls to left even with a left weight of 0.
HighwayDirectionType DirectionForDraw(float r, float straightWeight, float leftWeight, float rightWeight);

// For a road end at `end` (not at the origin) facing `forward` (unit): straight once the heading is
// within 60° of the way back to the origin, otherwise the turn that swings it back.
HighwayDirectionType BendTowardOrigin(Engine::Vec3 end, Engine::Vec3 forward);

}  // namespace Kestrel
