#include "highway/turn_rule.h"

namespace Kestrel {

TurnWeights TurnWeightsAfter(HighwayDirectionType lastLastPiece, HighwayDirectionType lastPiece) {
    using D = HighwayDirectionType;
    // Rows indexed [lastPiece][lastLastPiece].
    static constexpr TurnWeights kTable[3][3] = {
        /* last straight */ {{0.4f, 0.3f, 0.3f}, {0.5f, 0.3f, 0.2f}, {0.5f, 0.2f, 0.3f}},
        /* last left     */ {{0.5f, 0.1f, 0.4f}, {0.8f, 0.0f, 0.2f}, {0.9f, 0.05f, 0.05f}},
        /* last right    */ {{0.5f, 0.4f, 0.1f}, {0.9f, 0.05f, 0.05f}, {0.8f, 0.2f, 0.0f}},
    };
    auto index = [](D d) {
        int i = static_cast<int>(d);
        return i >= 0 && i < 3 ? i : 0;  // an out-of-range value reads as straight
    };
    return kTable[index(lastPiece)][index(lastLastPiece)];
}

HighwayDirectionType DirectionForDraw(float r, float straightWeight, float leftWeight, float rightWeight) {
    if (r < straightWeight) return HighwayDirectionType::straight;
    if (r < straightWeight + rightWeight) return HighwayDirectionType::right;
    (void)leftWeight;  // left takes the rest, including a draw of exactly the total
    return HighwayDirectionType::left;
}

HighwayDirectionType BendTowardOrigin(Engine::Vec3 end, Engine::Vec3 forward) {
    const Engine::Vec3 n = end.Normalized();
    if (Engine::Dot(n, forward) < -0.5f) return HighwayDirectionType::straight;
    // (outward × forward).y: negative when the origin lies to the left of the heading.
    return n.z * forward.x - n.x * forward.z < 0.0f ? HighwayDirectionType::left : HighwayDirectionType::right;
}

}  // namespace Kestrel
