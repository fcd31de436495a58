// The game's shared random generator: one seedable stream, so that a headless run with a given
// seed plays out the same every time.
#pragma once

#include <cstdint>
#include <random>

namespace Kestrel::Engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 5489u) : engine_(seed) {}

    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    // Uniform over [a, b], both ends included.
    float Range(float a, float b) {
        float t = static_cast<float>(engine_()) / static_cast<float>(std::mt19937::max());
        return a + (b - a) * t;
    }
    // Uniform over the integers lo..hi, both ends included; lo when hi < lo.
    int RangeInclusive(int lo, int hi) {
        if (hi <= lo) return lo;
        return std::uniform_int_distribution<int>(lo, hi)(engine_);
    }
    float Value() { return Range(0.0f, 1.0f); }

    // The process-wide stream used by game code.
    static Random& Shared();

private:
    std::mt19937 engine_;
};

}  // namespace Kestrel::Engine
