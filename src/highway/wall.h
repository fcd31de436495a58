// A wall asset: several wall models with weights, handed out in a fixed rotation or at random in
// proportion to their weights, so that a long road does not repeat one model.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/random.h"
#include "platform/runtime/scene.h"

namespace Corvid::Highway {

namespace Engine = Kestrel::Engine;

class Wall {
public:
    struct WallSet {
        Engine::Template model;  // one wall model
        int32_t incidence = 0;   // turns it gets in one rotation; 0 never hands it out
    };
    enum class SpawnPattern : int32_t { InOrder = 0, Random = 1 };

    std::vector<WallSet> walls;
    float wallLength = 0.0f;  // m, one model; set in the asset
    float wallWidth = 0.0f;   // m, one model; set in the asset
    SpawnPattern spawnPattern = SpawnPattern::InOrder;
    int32_t count = 1;  // position in the fixed rotation, 1..sumOfWallIncidence(); lives with the asset

    virtual ~Wall() = 0;

    float length() const { return wallLength; }
    float width() const { return wallWidth; }
    int32_t sumOfWallIncidence() const;

    // The first set whose cumulative incidence reaches `totalIncidence`; throws std::runtime_error
    // "No WallSet matches argument 'totalIncidence'" when none does.
    const WallSet& GetWallSet(int32_t totalIncidence) const;

    // The next wall model by `spawnPattern` (advances `count` when in order; draws from `random`,
    // the runtime's stream, when random). Throws std::runtime_error on an empty rotation or an
    // unknown pattern.
    const Engine::Template& wall(Engine::Random& random);
};

}  // namespace Corvid::Highway
