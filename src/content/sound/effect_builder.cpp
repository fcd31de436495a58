/*
 * Mixes short sounds into one interleaved buffer and scales the result to a set loudness. Note,
 * Mode and Burst each render a mono piece and hand it to Add, which pans it and sums it in, so
 * pieces may overlap. Note and Burst each advance the shared seed and Mode does not, so inserting
 * one of the first two changes the seeds of those called after it. Finish comes last and uses the
 * builder up: it filters, fades, then passes the samples to NormalisedClip, which takes its gain
 * from LoudestWindowDb and the peak.
 */
#include "content/sound/effect_builder.h"

#include <algorithm>
#include <cmath>

#include "content/sound/note_renderer.h"
#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kWindowFrames = 2400;  // 50 ms

// Equal-power law scaled to unity at the centre: pan 0 gives 1.0 on both sides, pan 1 gives 0 left
// and 1.414 right, and l*l + r*r stays at 2.
void Pan(float pan, float& l, float& r) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    l = std::cos(angle) * 1.41421356f;
    r = std::sin(angle) * 1.41421356f;
}

}  // namespace

// Any channel count but 2 becomes mono. samples_ is sized from channels_, so channels_ must stay
// declared before it.
EffectBuilder::EffectBuilder(float seconds, int channels, std::uint64_t seed)
    : channels_(channels == 2 ? 2 : 1), seed_(seed),
      samples_(static_cast<std::size_t>(SecondsToFrames(seconds)) * static_cast<std::size_t>(channels_), 0.0f) {}

float EffectBuilder::seconds() const { return static_cast<float>(samples_.size() / static_cast<std::size_t>(channels_)) / kRate; }

void EffectBuilder::Add(const std::vector<float>& mono, int start, float gain, float pan) {
    float gl = gain, gr = gain;
    if (channels_ == 2) Pan(pan, gl, gr);
    const int frames = static_cast<int>(samples_.size()) / channels_;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const int f = start + static_cast<int>(i);
        // Frames before the buffer are skipped and a tail past its end is cut off; the buffer
        // never grows.
        if (f < 0) continue;
        if (f >= frames) break;
        if (channels_ == 2) {
            samples_[2 * static_cast<std::size_t>(f)] += gl * mono[i];
            samples_[2 * static_cast<std::size_t>(f) + 1] += gr * mono[i];
        } else {
            samples_[static_cast<std::size_t>(f)] += gain * mono[i];
        }
    }
}

void EffectBuilder::Note(const Patch& patch, float at, float held, int pitch, float gain, float pan) {
    Patch p = patch;
    p.halfRate = false;  // effects are short: no reason to trade treble for memory
    Add(RenderNote(p, pitch, 3, SecondsToFrames(held), NextSeed()), SecondsToFrames(at), gain, pan);
}

void EffectBuilder::Mode(float at, float hz, float decay, float gain, float pan, float fromHz, float glide) {
    // Six time constants: the envelope is down to e^-6, about -52 dB, where the piece stops.
    const int n = SecondsToFrames(decay * 6.0f) + 1;
    std::vector<float> v(static_cast<std::size_t>(n));
    const float mul = std::exp(-1.0f / std::max(1.0f, decay * kRate));
    const float glideMul = std::exp(-1.0f / std::max(1.0f, glide * kRate));
    float env = 1.0f, g = 1.0f, ph = 0.0f;
    const float ratio = fromHz > 0.0f ? fromHz / hz : 1.0f;
    for (int i = 0; i < n; ++i) {
        // g falls from 1 toward 0, so the pitch starts at fromHz and closes on hz: from 110 to 52
        // Hz with a glide of 0.03 s, it is near 73 Hz after 0.03 s.
        ph += hz * (1.0f + (ratio - 1.0f) * g) / kRate;
        ph -= std::floor(ph);
        const float attack = std::min(1.0f, static_cast<float>(i) / 24.0f);  // 0.5 ms, no click
        v[static_cast<std::size_t>(i)] = FastSin(ph) * env * attack;
        env *= mul;
        g *= glideMul;
    }
    Add(v, SecondsToFrames(at), gain, pan);
}

void EffectBuilder::Burst(float at, float decay, float gain, float lowHz, float highHz, float pan, float attack) {
    const int n = SecondsToFrames(attack + decay * 6.0f) + 1;
    std::vector<float> v(static_cast<std::size_t>(n));
    Noise rng(NextSeed());
    Svf hp1, hp2, lp1, lp2;
    hp1.Set(lowHz, 0.6f);
    hp2.Set(lowHz, 0.6f);
    lp1.Set(highHz, 0.6f);
    lp2.Set(highHz, 0.6f);
    const int a = std::max(1, SecondsToFrames(attack));
    const float mul = std::exp(-1.0f / std::max(1.0f, decay * kRate));
    float env = 1.0f;
    for (int i = 0; i < n; ++i) {
        float x = rng.Bipolar();
        x = lp2.Lowpass(lp1.Lowpass(hp2.Highpass(hp1.Highpass(x))));
        const float rise = i < a ? static_cast<float>(i) / static_cast<float>(a) : 1.0f;
        v[static_cast<std::size_t>(i)] = x * env * rise;
        // The decay waits for the rise to finish, so a slow attack still reaches full level.
        if (i >= a) env *= mul;
    }
    Add(v, SecondsToFrames(at), gain, pan);
}

Clip EffectBuilder::Finish(float loudnessDb, float peakDb) && {
    const int frames = static_cast<int>(samples_.size()) / channels_;
    for (int c = 0; c < channels_; ++c) {
        // The blocker carries state from sample to sample, so each channel needs its own.
        DcBlocker dc;
        for (int f = 0; f < frames; ++f) {
            float& s = samples_[static_cast<std::size_t>(f * channels_ + c)];
            s = dc.Run(s);
        }
    }
    const int fade = std::min(frames / 2, 240);
    for (int f = 0; f < fade; ++f)
        for (int c = 0; c < channels_; ++c)
            samples_[static_cast<std::size_t>((frames - 1 - f) * channels_ + c)] *= static_cast<float>(f) / static_cast<float>(fade);
    return NormalisedClip(std::move(samples_), channels_, loudnessDb, peakDb);
}

Clip NormalisedClip(std::vector<float> samples, int channels, float loudnessDb, float peakDb) {
    auto clip = std::make_shared<Engine::SampleBuffer>();
    clip->channels = channels;
    clip->samples = std::move(samples);
    float peak = 0.0f;
    for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
    const float loud = LoudestWindowDb(*clip);
    // Silence and an empty buffer have no finite loudness to scale from, so they are returned
    // unscaled.
    if (peak <= 0.0f || !std::isfinite(loud)) return clip;
    // The smaller gain wins, so a spiky clip may end up below its target: measured at -20 dB with
    // a peak of 0.5, a target of -10 asks for 3.16, but a -1.5 dB ceiling allows only 1.68.
    const float gain = std::min(DbToGain(loudnessDb - loud), DbToGain(peakDb) / peak);
    for (float& s : clip->samples) s *= gain;
    return clip;
}

float LoudestWindowDb(const Engine::SampleBuffer& clip) {
    const int ch = std::max(1, clip.channels);
    const auto frames = static_cast<int>(clip.frames());
    if (frames == 0) return -INFINITY;
    // Sliding sum of squares over the window, stepping a quarter window at a time.
    const int window = std::min(kWindowFrames, frames);
    double best = 0.0;
    // At least 1, or a clip under four frames would never advance.
    for (int start = 0; start + window <= frames; start += std::max(1, window / 4)) {
        double sum = 0.0;
        for (int f = start; f < start + window; ++f)
            for (int c = 0; c < ch; ++c) {
                const double s = clip.samples[static_cast<std::size_t>(f * ch + c)];
                sum += s * s;
            }
        best = std::max(best, sum / (window * ch));
    }
    // best is a mean square, hence 10 and not 20: a full-scale sine has 0.5, about -3 dB.
    return best > 0.0 ? static_cast<float>(10.0 * std::log10(best)) : -INFINITY;
}

}  // namespace Kestrel::Content::Sound
