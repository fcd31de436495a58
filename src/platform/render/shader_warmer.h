// A head start for the first frames on a software rasteriser with a cold shader cache. llvmpipe
// compiles each shader variant on the thread that draws, when it first draws it; the title's
// first frame met six of them one after another and waited for each. The warmer draws the later
// ones (the sky, the thin road markings, the edge smoothing, the interface) into a small scene
// of its own on a worker thread with its own offscreen context, while the game opens its window
// and compiles the first ones itself: what the worker compiles lands in Mesa's shader cache,
// where the game's own first draws of them find it. The cache is the driver's, so this is a
// head start and never more: with no cache, another driver or other options the game compiles
// what it needs itself, as before, and a variant the worker has not finished yet is compiled by
// both.
//
// Nothing runs on a GPU driver, which compiles shaders its own way and fast, with Mesa's shader
// cache switched off (MESA_SHADER_CACHE_DISABLE), or when KESTREL_NO_SHADER_WARMUP is set. The
// worker's textures are a few texels (GLRenderer's least ones); its context and the compiler
// add about 10 MB to the process's peak while it runs.
#pragma once

#include <thread>

namespace Kestrel::Engine {

class ShaderWarmer {
public:
    ShaderWarmer();   // starts the worker
    ~ShaderWarmer();  // waits for it
    ShaderWarmer(const ShaderWarmer&) = delete;
    ShaderWarmer& operator=(const ShaderWarmer&) = delete;

private:
    std::thread worker_;
};

}  // namespace Kestrel::Engine
