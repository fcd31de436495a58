// Builds a short effect in a buffer: synth notes, damped resonances and bursts of filtered noise
// placed at times, then normalised to a loudness so that no effect jumps out of the others.
#pragma once

#include <cstdint>
#include <vector>

#include "content/sound/patch.h"
#include "content/sound/sound_library.h"

namespace Kestrel::Content::Sound {

class EffectBuilder {
public:
    // `channels` 1 (placed in the scene) or 2 (interface); `seed` varies the noise.
    EffectBuilder(float seconds, int channels, std::uint64_t seed);

    // A note of a patch (rendered as the music renders it), held `held` s, at `at` s.
    void Note(const Patch& patch, float at, float held, int pitch, float gain, float pan = 0.0f);
    // A damped sine: a struck body's mode. It may glide to `hz` from `fromHz` (0: no glide).
    void Mode(float at, float hz, float decay, float gain, float pan = 0.0f, float fromHz = 0.0f, float glide = 0.02f);
    // Noise between `lowHz` and `highHz` (two-pole slopes), rising over `attack` and decaying
    // with time constant `decay`.
    void Burst(float at, float decay, float gain, float lowHz, float highHz, float pan = 0.0f, float attack = 0.0005f);

    float seconds() const;
    int channels() const { return channels_; }
    std::uint64_t NextSeed() { return ++seed_; }

    // The clip: scaled so that its loudest 50 ms have an RMS of `loudnessDb` dBFS, but never past a
    // peak of `peakDb`; DC removed, faded over the last 5 ms.
    Clip Finish(float loudnessDb, float peakDb = -1.5f) &&;

private:
    void Add(const std::vector<float>& mono, int start, float gain, float pan);

    int channels_;
    std::uint64_t seed_;
    std::vector<float> samples_;  // interleaved
};

// A clip of samples made elsewhere (a loop: no fades, no filtering), scaled as Finish scales.
Clip NormalisedClip(std::vector<float> samples, int channels, float loudnessDb, float peakDb = -1.5f);

// The loudest 50 ms of a clip, as RMS in dBFS over all its channels.
float LoudestWindowDb(const Engine::SampleBuffer& clip);

}  // namespace Kestrel::Content::Sound
