// The mix of a test's runtime rendered through the loopback device into a capture (no sound card
// needed), and clips made to measure: a constant level, and a stream whose level says where it is.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_sink.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::PresentationTesting {

inline constexpr int kRate = Engine::kAudioSampleRate;

// Keeps every rendered block (interleaved stereo).
class Capture : public Engine::AudioSink {
public:
    void Write(std::span<const float> block) override { samples.insert(samples.end(), block.begin(), block.end()); }
    const std::string& error() const override { return error_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    float Left(std::int64_t frame) const { return samples[static_cast<std::size_t>(2 * frame)]; }
    // Largest |sample| of the left channel over frames [from, to).
    float Peak(std::int64_t from, std::int64_t to) const {
        float peak = 0;
        for (std::int64_t f = std::max<std::int64_t>(from, 0); f < std::min(to, frames()); ++f) peak = std::max(peak, std::fabs(Left(f)));
        return peak;
    }
    std::vector<float> samples;

private:
    std::string error_;
};

// Opens the runtime's mix on the loopback device and keeps what it renders.
inline Capture& RenderInto(Engine::Runtime& runtime) {
    Engine::AudioService& audio = Engine::AudioService::Of(runtime);
    audio.Open({.output = Engine::AudioOutput::Loopback});
    return audio.AddSink(std::make_unique<Capture>());
}

// A mono buffer of `seconds` at a constant `level`.
inline std::shared_ptr<Engine::AudioClip> LevelClip(const std::string& name, float level, double seconds) {
    Engine::SampleBuffer b;
    b.samples.assign(static_cast<std::size_t>(std::lround(seconds * kRate)), level);
    return Engine::AudioClip::FromBuffer(name, std::move(b));
}

// A mono stream `seconds` long whose sample at play position t seconds is t / 100: what is heard
// says where the source is playing.
class PositionStream : public Engine::SampleGenerator {
public:
    explicit PositionStream(double seconds) : frames_(static_cast<std::int64_t>(seconds * kRate)) {}
    int channels() const override { return 1; }
    std::int64_t lengthFrames() const override { return frames_; }
    void Render(std::int64_t first, int count, float* out) override {
        for (int i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<double>(first + i) / kRate / 100.0);
    }

private:
    std::int64_t frames_;
};

inline std::shared_ptr<Engine::AudioClip> PositionClip(const std::string& name, double seconds) {
    return Engine::AudioClip::FromGenerator(name, std::make_unique<PositionStream>(seconds));
}

}  // namespace Kestrel::PresentationTesting
