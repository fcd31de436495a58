#include "highway/wall.h"

#include <stdexcept>

namespace Corvid::Highway {

Wall::~Wall() = default;

int32_t Wall::sumOfWallIncidence() const {
    int64_t sum = 0;  // wide, so that an asset with huge weights cannot overflow mid-sum
    for (const WallSet& set : walls) sum += set.incidence;
    return static_cast<int32_t>(sum);
}

const Wall::WallSet& Wall::GetWallSet(int32_t totalIncidence) const {
    int64_t cumulative = 0;
    for (const WallSet& set : walls) {
        cumulative += set.incidence;
        if (cumulative >= totalIncidence) return set;
    }
    throw std::runtime_error("No WallSet matches argument 'totalIncidence'");
}

const Engine::Template& Wall::wall(Engine::Random& random) {
    switch (spawnPattern) {
        case SpawnPattern::InOrder: {
            const int32_t sum = sumOfWallIncidence();
            // An empty rotation fails like any other unmatched lookup; checked first because a
            // `count` of 0 or less would otherwise match the first set and the advance divide by 0.
            if (sum == 0) throw std::runtime_error("No WallSet matches argument 'totalIncidence'");
            const WallSet& set = GetWallSet(count);
            count = count % sum + 1;
            return set.model;
        }
        case SpawnPattern::Random: {
            const int32_t n = random.RangeInclusive(1, sumOfWallIncidence());
            return GetWallSet(n).model;
        }
    }
    throw std::runtime_error("Spawn pattern value is invalid");
}

}  // namespace Corvid::Highway
