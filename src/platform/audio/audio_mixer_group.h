// A group of sources whose loudness one exposed decibel parameter of the runtime's AudioMixer
// sets ("BGMVolume" for music, "SEVolume" for effects and the interface). Sources name the group
// they are routed to; the mixer reads the parameter every frame, so a change is heard within a
// frame, faded over that frame's block rather than stepped.
#pragma once

#include <string>

namespace Kestrel::Engine {

class AudioMixer;

class AudioMixerGroup {
public:
    // The floor of the mixer's parameters: at or below it the group is silent.
    static constexpr float kSilentDb = -80.0f;
    // The ceiling: louder settings are taken as this (+20 dB is ten times the amplitude).
    static constexpr float kLoudestDb = 20.0f;

    explicit AudioMixerGroup(std::string name, std::string volumeParameter = {})
        : name_(std::move(name)), volumeParameter_(std::move(volumeParameter)) {}

    const std::string& name() const { return name_; }
    const std::string& volumeParameter() const { return volumeParameter_; }

    // The amplitude factor the parameter gives now: 10^(dB/20), 0 at kSilentDb and below. A group
    // without a parameter, or whose parameter the mixer does not expose, plays at 0 dB.
    float Gain(const AudioMixer& mixer) const;
    static float DecibelsToGain(float db);

private:
    std::string name_;
    std::string volumeParameter_;
};

}  // namespace Kestrel::Engine
