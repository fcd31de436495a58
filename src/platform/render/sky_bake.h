// The sky's gradient and cloud deck baked into the six faces of a cube map on the CPU, on
// worker threads: a software rasteriser would first compile a shader for it on the thread that
// draws, which cost a cold launch more than the bake itself, and the threads run while that
// thread compiles the frame's other shaders.
#pragma once

#include <cstdint>
#include <future>
#include <vector>

#include "platform/base/math.h"

namespace Kestrel::Engine {

struct SkyColours {
    Color top, horizon, ground;
    Color cloud;  // rgb its colour, a its cover (0: clear, 1: overcast)
    bool operator==(const SkyColours&) const = default;
};

class SkyBake {
public:
    SkyBake() = default;
    ~SkyBake() { Wait(); }
    SkyBake(const SkyBake&) = delete;
    SkyBake& operator=(const SkyBake&) = delete;

    // Starts baking faces of size x size texels; the bake before is waited for first.
    void Start(const SkyColours& colours, int size);
    bool running() const { return !rows_.empty(); }
    // Waits for the bake and hands its texels over: face f (in GL's order, +x -x +y -y +z -z)
    // holds size² RGBA8 texels from row t = 0 from f * size * size * 4 on.
    std::vector<std::uint8_t> Take();

    // One texel's colour in the sky's own frame toward `direction` (need not be unit).
    static Vec3 Colour(const SkyColours& colours, Vec3 direction);

private:
    void Wait();

    std::vector<std::uint8_t> texels_;
    std::vector<std::future<void>> rows_;  // each thread's share of the rows
};

}  // namespace Kestrel::Engine
