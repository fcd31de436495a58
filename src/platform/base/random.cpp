#include "platform/base/random.h"

namespace Kestrel::Engine {

float Random::Range(float a, float b) {
    const float t = static_cast<float>(Bits()) / static_cast<float>(std::mt19937::max());
    return a + (b - a) * t;
}

int Random::RangeInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    // Offsets are taken modulo 2^32 in unsigned arithmetic, so that no span overflows an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const auto base = static_cast<std::uint32_t>(lo);
    if (span > UINT32_MAX) return static_cast<int>(base + Bits());  // every int: the raw bits
    const auto s = static_cast<std::uint32_t>(span);
    std::uint64_t product = static_cast<std::uint64_t>(Bits()) * s;
    auto low = static_cast<std::uint32_t>(product);
    if (low < s) {
        // 2^32 mod s products land in values one time too many; those are drawn again.
        const std::uint32_t threshold = (0u - s) % s;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(Bits()) * s;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(base + static_cast<std::uint32_t>(product >> 32));
}

}  // namespace Kestrel::Engine
