// Sound made in code, as the audio service takes it: a whole buffer of samples (short effects), or
// a generator that renders any stretch on demand (music, and other sound too long to keep whole).
#pragma once

#include <cstdint>
#include <vector>

namespace Kestrel::Engine {

// The mixer's rate: every clip is made at it, so nothing is resampled on the way.
inline constexpr int kAudioSampleRate = 48000;

struct SampleBuffer {
    int channels = 1;  // 1: mono (positional sources place it in the scene), 2: stereo (flat)
    int sampleRate = kAudioSampleRate;
    std::vector<float> samples;  // interleaved frames, each sample in -1..1

    std::int64_t frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

class SampleGenerator {
public:
    virtual ~SampleGenerator() = default;
    virtual int channels() const = 0;  // 1 or 2
    virtual int sampleRate() const { return kAudioSampleRate; }
    // Frames before the clip ends; a looping source wraps from here to frame 0.
    virtual std::int64_t lengthFrames() const = 0;
    // Writes `count` frames from frame `first` on into `out` (interleaved, `count * channels()`
    // floats), with 0 <= first and first + count <= lengthFrames(). Called on the main thread.
    // Deterministic: the same calls give the same samples. A call whose `first` does not continue
    // the previous one is a seek: what sounds at `first` starts from there in its proper phase.
    virtual void Render(std::int64_t first, int count, float* out) = 0;
};

}  // namespace Kestrel::Engine
