// What draws the scenes: a service of the runtime, called once per frame after the after-frame
// hooks. Headless runs use the null renderer, which draws nothing and needs no display or GL.
// The GL renderer draws into the current GL context (a window's, or an offscreen one) at the
// size it is given, and can read the last frame back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

// The renderer's passes in the order a frame runs them, for the per-pass figures below.
enum class RenderPass { Shadows, Clear, Opaque, Sky, Transparent, Particles, Resolve, Overlays, Count };
inline constexpr int kRenderPassCount = static_cast<int>(RenderPass::Count);
inline constexpr const char* kRenderPassNames[kRenderPassCount] = {"shadows", "clear", "opaque", "sky",
                                                                   "transparent", "particles", "resolve", "overlays"};

// What a profiling frame measures per pass (both cost the frame what they measure: keep them to
// benches). `time` finishes the GL work after every pass, so that each pass's milliseconds are
// its own; `fragments` counts the fragment shader's invocations and the samples that passed the
// depth test (desktop GL only).
struct PassProfiling {
    bool time = false;
    bool fragments = false;
};

struct FrameStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int culled = 0;         // mesh renderers outside the camera's view
    int shadowCasters = 0;  // mesh renderers drawn into the shadow map, counted once per cascade
    float shadowTexel = 0;  // m across one texel of the near cascade (0: no shadows drawn)
    // Wall time spent in Render(). On software GL this includes the rasteriser's work wherever
    // the driver waits for it (resolving samples, reading the shadow map), so it is not pure CPU.
    double cpuMilliseconds = 0;
    // With PassProfiling on: per RenderPass, wall milliseconds, fragment shader invocations and
    // samples passed.
    double passMilliseconds[kRenderPassCount] = {};
    std::int64_t passFragments[kRenderPassCount] = {};
    std::int64_t passSamples[kRenderPassCount] = {};
};

class Renderer : public RuntimeService {
public:
    ~Renderer() override = default;
    // Draws every active camera's view of the loaded scenes, in camera depth order (the last
    // camera wins the whole target for now), into a target of width x height pixels.
    virtual void Render(int width, int height) = 0;
    // The pixels of the last frame drawn, RGBA8, rows from the top. Empty for the null renderer.
    virtual std::vector<std::uint8_t> ReadPixels(int& width, int& height) = 0;
    virtual const FrameStats& stats() const = 0;
    virtual bool drawsAnything() const = 0;
};

// Draws nothing.
class NullRenderer : public Renderer {
public:
    void Render(int, int) override {}
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override {
        width = height = 0;
        return {};
    }
    const FrameStats& stats() const override { return stats_; }
    bool drawsAnything() const override { return false; }

private:
    FrameStats stats_;
};

// Writes RGBA8 pixels (rows from the top) as a PNG; false with `error` set when it cannot.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace Kestrel::Engine
