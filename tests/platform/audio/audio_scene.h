// A runtime whose mix is rendered through the loopback device into a capture, no sound card
// needed; clips made to measure (constant levels, sines, a stream whose level says where it is).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameSamples = kAudioSampleRate / 60;  // 800

// Keeps every rendered block.
class CaptureSink : public AudioSink {
public:
    void Write(std::span<const float> block) override { samples.insert(samples.end(), block.begin(), block.end()); }
    const std::string& error() const override { return error_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    float Left(std::int64_t frame) const { return samples[static_cast<std::size_t>(2 * frame)]; }
    float Right(std::int64_t frame) const { return samples[static_cast<std::size_t>(2 * frame + 1)]; }
    // Largest |sample| of a channel (0 left, 1 right) over frames [from, to).
    float Peak(int channel, std::int64_t from, std::int64_t to) const;
    float Rms(int channel, std::int64_t from, std::int64_t to) const;
    // Largest difference between neighbouring samples of a channel over [from, to): a click's mark.
    float MaxStep(int channel, std::int64_t from, std::int64_t to) const;
    std::vector<float> samples;

private:
    std::string error_;
};

// A stream that says where it is: constant `levels[k]` over its k-th second, mono or stereo (the
// right channel at half the left), looping after the last. Counts its calls and seeks.
class LevelStream : public SampleGenerator {
public:
    LevelStream(std::vector<float> levels, int channels = 1) : levels_(std::move(levels)), channels_(channels) {}
    int channels() const override { return channels_; }
    std::int64_t lengthFrames() const override { return static_cast<std::int64_t>(levels_.size()) * kAudioSampleRate; }
    void Render(std::int64_t first, int count, float* out) override;
    int calls = 0, seeks = 0;

private:
    std::vector<float> levels_;
    int channels_;
    std::int64_t next_ = 0;
};

// A mono sine of `hz` at `amplitude` made as it is asked for, `seconds` long.
class SineStream : public SampleGenerator {
public:
    SineStream(float hz, float amplitude, double seconds) : hz_(hz), amplitude_(amplitude), frames_(static_cast<std::int64_t>(seconds * kAudioSampleRate)) {}
    int channels() const override { return 1; }
    std::int64_t lengthFrames() const override { return frames_; }
    void Render(std::int64_t first, int count, float* out) override;

private:
    float hz_, amplitude_;
    std::int64_t frames_;
};

// Magnitude of `hz` in a channel over frames [from, to) (Goertzel), as a sine's amplitude.
double Magnitude(const CaptureSink& capture, int channel, std::int64_t from, std::int64_t to, double hz);

// A mono buffer of `seconds` holding `levels[k]` over its k-th part of equal length.
std::shared_ptr<AudioClip> LevelClip(const std::string& name, std::vector<float> levels, double seconds);
// A sine of `hz` at `amplitude`, mono or stereo (right at half the left).
std::shared_ptr<AudioClip> SineClip(const std::string& name, float hz, float amplitude, double seconds, int channels = 1);

class AudioScene : public ::testing::Test {
protected:
    void SetUp() override;
    // A source on a new object at `position`, playing `clip` (if set).
    AudioSource& AddSource(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr, Vec3 position = {});
    void Run(int frames) { rt.RunFrames(frames, kFrame); }
    std::int64_t Now() const { return capture->frames(); }

    Runtime rt;
    AudioService* audio = nullptr;
    CaptureSink* capture = nullptr;
    GameObject* ear = nullptr;
};

}  // namespace Kestrel::Engine
