// Engine-wide settings that services read every frame: the renderer's quality settings and the
// audio mixer's exposed parameters. The application writes them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Kestrel::Engine {

enum class ShadowQuality { Disable, HardOnly, All };

struct QualitySettings {
    int antiAliasing = 0;  // multisample count; 0 is off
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
