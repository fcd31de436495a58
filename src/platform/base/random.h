// A seedable uniform generator with its own mapping from raw bits to ranges, so that one seed
// plays the same game with every standard library (std::uniform_*_distribution differ between
// libstdc++ and libc++) and in every process. The bits come from std::mt19937, which the
// standard fixes to the bit; the mappings below are ours:
//   - Range(a, b): a + (b - a) * t with t = u / (2^32 - 1) in single precision, so that the
//     largest draws round to t = 1: both ends can come up.
//   - RangeInclusive(lo, hi): Lemire's nearly divisionless multiply-and-reject ("Fast Random
//     Integer Generation in an Interval", 2019): u * span keeps its high 32 bits, and the few low
//     products that would favour some values are drawn again. Uniform, one draw nearly always.
//
// The game's one stream is the runtime's (Runtime::random()). Its draws whose ranges the game's
// rules fix: the road chain's turn (a float in [0, sum of the three weights]) and its 2 or 3
// traffic cars, a random wall set (1 .. sum of incidences), the traffic pool's templates and its
// timer (count and interval, both ends), a car's lane and place on it (0.2 .. 0.8 of the lane),
// a traffic car's jitter, the chase camera's shake ([-noise/2, noise/2], x then y), the sky and
// the scenery group (0 .. count - 1) and the sky's start angle (0 .. 360 degrees). Our own
// choices draw from it too (traffic paint and cruise spread, particles), so a seed fixes those.
#pragma once

#include <cstdint>
#include <random>

namespace Kestrel::Engine {

class Random {
public:
    static constexpr std::uint32_t kDefaultSeed = 5489u;  // mt19937's own default

    explicit Random(std::uint32_t seed = kDefaultSeed) : engine_(seed) {}

    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    // Uniform over [a, b], both ends included.
    float Range(float a, float b);
    // Uniform over the integers lo..hi, both ends included; lo when hi < lo.
    int RangeInclusive(int lo, int hi);
    float Value() { return Range(0.0f, 1.0f); }
    // The next raw 32 bits.
    std::uint32_t Bits() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

}  // namespace Kestrel::Engine
