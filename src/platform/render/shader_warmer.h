// A head start for the first frames on a software rasteriser with a cold shader cache. llvmpipe
// compiles each shader variant on the thread that draws, when it first draws it; the title's
// first frame met six of them one after another, and waited for each. The warmer draws the same
// variants into small scenes of its own on worker threads, each with its own offscreen context,
// while the game opens its window: what they compile lands in Mesa's shader cache, where the
// game's own first draws find it. The cache is the driver's, so this is a head start and never
// more: with no cache, another driver or other options the game compiles what it needs itself,
// as it did before, and a variant a worker has not finished yet is compiled by both.
//
// Nothing runs on a GPU driver, which compiles shaders its own way and fast, with Mesa's shader
// cache switched off (MESA_SHADER_CACHE_DISABLE), or when KESTREL_NO_SHADER_WARMUP is set. The
// workers' textures are a few texels (GLRenderer's least ones): what they add to the process's
// memory is mostly the contexts and the compiler's, and only while they run.
#pragma once

#include <thread>
#include <vector>

namespace Kestrel::Engine {

class ShaderWarmer {
public:
    ShaderWarmer();   // starts the workers
    ~ShaderWarmer();  // waits for them
    ShaderWarmer(const ShaderWarmer&) = delete;
    ShaderWarmer& operator=(const ShaderWarmer&) = delete;

private:
    std::vector<std::thread> workers_;
};

}  // namespace Kestrel::Engine
