// The road pieces of the highway scene. Every contact type has two straights, two left and two
// right bends of its own (so that a chain of five always leaves one of each type free), and
// transition pieces (each straight, left and right) link the types both ways:
//   片側2車線 <-> 片側3車線, 一方2車線 <-> 一方3車線 <-> 一方4車線   (a lane added on the right)
//   片側2車線 <-> 一方2車線, 片側3車線 <-> 一方3車線              (the oncoming road swings off)
//   片側2車線 <-> 二層左上2車線 <-> 二層上2車線                  (onto the stacked road, on top)
//   片側2車線 <-> 二層左下2車線 <-> 二層下2車線                  (onto the stacked road, below)
//   二層上2車線 <-> 一方2車線, 二層下2車線 <-> 一方3車線          (the other deck peels off)
//   片側3車線 <-> 一方4車線, 二層左上2車線 <-> 一方3車線, 二層左下2車線 <-> 一方2車線
// The first entry is the initial piece: a straight of 片側2車線.
#pragma once

#include <vector>

#include "content/road/road_piece_plan.h"

namespace Kestrel::Content {

inline constexpr const char* kInitialPieceName = "InitialPiece";

std::vector<RoadPiecePlan> HighwayPieceCatalogue();

}  // namespace Kestrel::Content
