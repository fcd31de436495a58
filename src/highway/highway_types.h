// The bend of a road piece and the road's cross-section at a connector. The contact-type names
// are the road designers' own; only their equality matters to the chaining.
#pragma once

#include <cstdint>

namespace Kestrel {

enum class HighwayDirectionType : int32_t { straight = 0, left = 1, right = 2 };

enum class HighwayContactType : int32_t {
    片側2車線 = 0,      // two-way road, 2 lanes in each direction
    片側3車線 = 1,      // two-way road, 3 lanes in each direction
    一方2車線 = 2,      // one-way road, 2 lanes
    一方3車線 = 3,      // one-way road, 3 lanes
    一方4車線 = 4,      // one-way road, 4 lanes
    二層左上2車線 = 5,  // two-deck road, upper left carriageway, 2 lanes
    二層左下2車線 = 6,  // two-deck road, lower left carriageway, 2 lanes
    二層上2車線 = 7,    // two-deck road, upper carriageway, 2 lanes
    二層下2車線 = 8,    // two-deck road, lower carriageway, 2 lanes
};
inline constexpr int kHighwayContactTypeCount = 9;

}  // namespace Kestrel
