/*
 * Gives the audio tests signals with known values and the means to measure what comes out. Streams
 * and clips produce steady levels or sines, the scene opens the service in loopback with a
 * capturing sink, and the sink's functions measure ranges of the captured stereo frames. SetUp has
 * to run before a test uses the capture or the listener.
 */
#include "audio_scene.h"

#include <stdlib.h>

#include <algorithm>
#include <numbers>

namespace Kestrel::Engine {

// Frames run from `from` up to but not including `to`, and must already be captured. Samples are
// interleaved, so frame 3 of channel 1 is sample 7.
float CaptureSink::Peak(int channel, std::int64_t from, std::int64_t to) const {
    float peak = 0;
    for (std::int64_t f = from; f < to; ++f) peak = std::max(peak, std::fabs(samples[static_cast<std::size_t>(2 * f + channel)]));
    return peak;
}

float CaptureSink::Rms(int channel, std::int64_t from, std::int64_t to) const {
    double sum = 0;
    for (std::int64_t f = from; f < to; ++f) {
        const double s = samples[static_cast<std::size_t>(2 * f + channel)];
        sum += s * s;
    }
    return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

float CaptureSink::MaxStep(int channel, std::int64_t from, std::int64_t to) const {
    float step = 0;
    // Frame 0 has no predecessor. For a later `from`, the step from the frame just before the
    // range counts too.
    for (std::int64_t f = std::max<std::int64_t>(from, 1); f < to; ++f)
        step = std::max(step, std::fabs(samples[static_cast<std::size_t>(2 * f + channel)] -
                                        samples[static_cast<std::size_t>(2 * (f - 1) + channel)]));
    return step;
}

void LevelStream::Render(std::int64_t first, int count, float* out) {
    ++calls;
    // A block that does not begin where the previous one ended counts as a seek.
    if (first != next_) ++seeks;
    next_ = first + count;
    for (int i = 0; i < count; ++i) {
        // Integer division gives one level per second of the stream: any frame within the second
        // second reads levels_[1].
        const float level = levels_[static_cast<std::size_t>((first + i) / kAudioSampleRate)];
        out[i * channels_] = level;
        // The right channel at half level makes swapped or mixed channels show up in the
        // measurements.
        if (channels_ == 2) out[i * 2 + 1] = level / 2;
    }
}

// The phase comes from the absolute frame number, so block sizes and seeks leave the wave
// unchanged. Writes one channel.
void SineStream::Render(std::int64_t first, int count, float* out) {
    for (int i = 0; i < count; ++i)
        out[i] = amplitude_ * static_cast<float>(std::sin(2 * std::numbers::pi * hz_ * static_cast<double>(first + i) / kAudioSampleRate));
}

// Goertzel's recurrence: the strength of a single frequency without a full transform. The scaling
// returns a sine's amplitude, about 0.5 for one of 0.5, when the range holds whole periods. The
// range must not be empty, as its length is the divisor.
double Magnitude(const CaptureSink& capture, int channel, std::int64_t from, std::int64_t to, double hz) {
    const double w = 2 * std::numbers::pi * hz / kAudioSampleRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int64_t f = from; f < to; ++f) {
        const double s0 = capture.samples[static_cast<std::size_t>(2 * f + channel)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(to - from);
}

std::shared_ptr<AudioClip> LevelClip(const std::string& name, std::vector<float> levels, double seconds) {
    SampleBuffer b;
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kAudioSampleRate));
    b.samples.resize(frames);
    // Splits the clip evenly among the levels: with 2 levels and 100 frames, frames 0 to 49 take
    // the first and 50 to 99 the second.
    for (std::size_t i = 0; i < frames; ++i) b.samples[i] = levels[i * levels.size() / frames];
    return AudioClip::FromBuffer(name, std::move(b));
}

std::shared_ptr<AudioClip> SineClip(const std::string& name, float hz, float amplitude, double seconds, int channels) {
    SampleBuffer b;
    b.channels = channels;
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kAudioSampleRate));
    b.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const float s = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kAudioSampleRate));
        b.samples[i * channels] = s;
        if (channels == 2) b.samples[i * 2 + 1] = s / 2;
    }
    return AudioClip::FromBuffer(name, std::move(b));
}

void AudioScene::SetUp() {
    audio = &AudioService::Of(rt);
    // A fatal failure here ends SetUp, and the test body is then skipped.
    ASSERT_EQ(audio->Open({.output = AudioOutput::Loopback}), AudioOutput::Loopback);
    capture = &audio->AddSink(std::make_unique<CaptureSink>());
    ear = &rt.CreateObject("ear");
    ear->AddComponent<AudioListener>();
}

AudioSource& AudioScene::AddSource(const std::string& name, std::shared_ptr<AudioClip> clip, Vec3 position) {
    GameObject& o = rt.CreateObject(name);
    o.transform().set_position(position);
    AudioSource& s = o.AddComponent<AudioSource>();
    if (clip) s.set_clip(std::move(clip));
    return s;
}

}  // namespace Kestrel::Engine

namespace {
// The tests never play on a real sound card: OpenAL's null device stands in for one (it plays
// into nothing, in real time). Set before the library first reads its settings.
const bool kNullDriver = [] {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    // The setenv runs during static initialisation; its final 0 leaves a value already in the
    // environment in force.
    return true;
}();
}  // namespace
