// Engine-wide settings that services read every frame: the renderer's quality settings and the
// audio mixer's exposed parameters. The application writes them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

enum class ShadowQuality { Disable, HardOnly, All };

// How anti-aliasing is done when it is on. Multisampling shades once per pixel but tests depth,
// stores and resolves every sample: free on a GPU, the dearest part of a frame on a software
// rasteriser, where smoothing the edges of the finished frame in one pass costs a fraction of it.
enum class AntiAliasingMethod {
    Automatic,    // post-processing on a software rasteriser, multisampling otherwise
    Multisample,  // `antiAliasing` samples per pixel, resolved
    PostProcess,  // edges found and smoothed in the finished frame
};

struct QualitySettings {
    int antiAliasing = 0;  // the multisample count asked for; 0 is off, whatever the method
    AntiAliasingMethod antiAliasingMethod = AntiAliasingMethod::Automatic;
    ShadowQuality shadows = ShadowQuality::All;
};

// The audio mixer's exposed parameters, in decibels. Only exposed names can be set or read.
class AudioMixer {
public:
    void Expose(std::string name, float initialDb = 0.0f) { params_[std::move(name)] = initialDb; }
    bool SetFloat(std::string_view name, float db) {
        auto it = params_.find(std::string(name));
        if (it == params_.end()) return false;
        it->second = db;
        return true;
    }
    bool GetFloat(std::string_view name, float& db) const {
        auto it = params_.find(std::string(name));
        if (it == params_.end()) return false;
        db = it->second;
        return true;
    }

private:
    std::map<std::string, float> params_;
};

}  // namespace Kestrel::Engine
