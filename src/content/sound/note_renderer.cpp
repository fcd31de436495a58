// Note rendering. Every voice works the same way: oscillators and noise at the note's pitch, a
// filter whose cutoff follows an envelope, an amplitude envelope, a DC blocker, and a few ms of
// fade at both ends so that no buffer starts or stops on a step. Slow-moving controls (pitch
// glide, vibrato, cutoff) are updated every kControlFrames samples: they change far more slowly
// than that, and recomputing tan() and exp2() per sample would cost more than the oscillators.
#include "content/sound/note_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kControlFrames = 16;
constexpr int kEdgeFadeFrames = 48;    // 1 ms: the start of a hit, so its transient stays sharp
constexpr int kTailFadeFrames = 240;   // 5 ms at the end of every buffer

float Brightness(int layer) { return 1.0f - 0.15f * static_cast<float>(kBrightnessLayers - 1 - std::clamp(layer, 0, kBrightnessLayers - 1)); }

// A drum hit stops at -48 dB: under the rest of a mix its last whisper is inaudible, and the
// shorter buffer is cheaper to keep and to mix.
int HitFrames(float tau) { return SecondsToFrames(tau * 5.5f); }

int DrumFrames(const Patch& p) {
    switch (p.voice) {
        case Voice::Kick: return HitFrames(p.hitDecay) + SecondsToFrames(0.01f);
        case Voice::Snare:
        case Voice::Clap: return std::max(HitFrames(p.noiseDecay), p.tail > 0 ? HitFrames(0.09f) : 0) + SecondsToFrames(0.03f);
        case Voice::Hat:
        case Voice::Cymbal: return HitFrames(p.hitDecay) + SecondsToFrames(0.002f);
        case Voice::Tom: return HitFrames(p.hitDecay) + SecondsToFrames(0.01f);
        case Voice::Shaker: return HitFrames(p.noiseDecay) + SecondsToFrames(0.01f);
        default: return 0;
    }
}

// Amplitude envelope of the tonal voices as a function of the sample index, evaluated at the
// control points; the renderer ramps linearly between them.
class AmpEnvelope {
public:
    // `gate` and the argument of At are counted in samples at `rate`.
    AmpEnvelope(const Patch& p, int gate, float rate)
        : attack_(std::max(1, static_cast<int>(std::lround(p.attack * rate)))), gate_(gate),
          release_(std::max(1, static_cast<int>(std::lround(p.release * rate)))),
          sustain_(std::clamp(p.sustain, 0.0f, 1.0f)), decaySamples_(std::max(1.0f, p.decay * rate)),
          held_(Held(gate)) {}

    float At(int t) const {
        if (t < gate_) return Held(t);
        // (1 - u)^2 over the release: the mixer uses the same curve when it lets a note go
        // early, so a note sounds the same however long it was rendered for.
        const float u = static_cast<float>(t - gate_) / static_cast<float>(release_);
        const float r = std::max(0.0f, 1.0f - u);
        return std::min(Held(t), held_) * r * r;
    }

private:
    float Held(int t) const {
        if (t < attack_) return static_cast<float>(t) / static_cast<float>(attack_);
        return sustain_ + (1.0f - sustain_) * std::exp(-static_cast<float>(t - attack_) / decaySamples_);
    }

    int attack_, gate_, release_;
    float sustain_, decaySamples_, held_;
};

// Fades both ends of a note. A DC blocker has run over it first (inside the renderer's loop for
// the tonal voices, here for the rest): it takes out what a note's unbalanced first and last
// cycles leave, little in one note but the same sign in every note of a bass line.
void FinishBuffer(std::vector<float>& out, int fadeInFrames, int fadeOutFrames, bool blockDc) {
    if (blockDc) {
        DcBlocker dc;
        for (float& s : out) s = dc.Run(s);
    }
    const int n = static_cast<int>(out.size());
    const int in = std::min(fadeInFrames, n / 2);
    for (int i = 0; i < in; ++i) out[i] *= static_cast<float>(i) / static_cast<float>(in);
    const int tail = std::min(fadeOutFrames, n / 2);
    for (int i = 0; i < tail; ++i) out[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
}

// Subtractive and FM voices: the tonal instruments of the music.
void RenderTonal(const Patch& p, int pitch, int layer, int gateFrames, std::uint64_t seed, std::vector<float>& out) {
    const int div = RateDivisor(p);
    const float rate = kRate / static_cast<float>(div);
    out.assign(static_cast<std::size_t>(div == 1 ? NoteFrames(p, gateFrames) : NoteFrames(p, gateFrames) / 2 + 2), 0.0f);
    Noise rng(seed);
    const float bright = Brightness(layer);
    const float f0 = MidiToHz(static_cast<float>(pitch));
    const int voices = std::clamp(p.unison, 1, 7);
    std::array<float, 7> phase{}, baseDt{};
    for (int v = 0; v < voices; ++v) {
        const float spread = voices == 1 ? 0.0f : (2.0f * static_cast<float>(v) / static_cast<float>(voices - 1) - 1.0f);
        baseDt[v] = f0 * std::exp2(spread * p.detuneCents / 1200.0f) / rate;
        phase[v] = voices == 1 ? 0.0f : rng.Unit();
    }
    const float voiceNorm = 1.0f / std::sqrt(static_cast<float>(voices));
    const float pulseMean = 1.0f - 2.0f * p.pulseWidth;
    float subPhase = 0.0f, fmPhase = 0.0f;
    Svf f1, f2;
    AmpEnvelope amp(p, gateFrames / div, rate);
    const float keyCut = p.cutoffHz * std::exp2(p.keyTrack * static_cast<float>(pitch - 60) / 12.0f);
    const float filterMul = std::exp(-static_cast<float>(kControlFrames) / std::max(1.0f, p.filterDecay * rate));
    const float fmMul = std::exp(-static_cast<float>(kControlFrames) / std::max(1.0f, p.fmDecay * rate));
    float filterEnv = 1.0f, fmEnv = 1.0f, ratio = 1.0f, fmIndex = 0.0f;
    const bool fm = p.voice == Voice::Fm;
    const bool filtered = p.cutoffHz < 17000.0f || p.envOctaves > 0.0f;
    const float drive = 1.0f + p.drive;
    const float driveNorm = p.drive > 0.0f ? 1.0f / SoftClip(drive) : 1.0f;

    // Each control block runs in stages over a small buffer: oscillators, then triangle, sine, sub
    // and noise, then drive, and last filters, envelope and DC blocker together. Each stage is a
    // plain loop with little in the way of the recursions that bound its speed.
    const int n = static_cast<int>(out.size());
    std::array<float, kControlFrames> x{}, ph0{};
    float ampFrom = amp.At(0);
    DcBlocker dc(rate);
    for (int i0 = 0; i0 < n; i0 += kControlFrames) {
        const float t = static_cast<float>(i0) / rate;
        float semis = p.bendSemis * std::exp(-t / std::max(p.bendTime, 0.001f));
        if (p.vibratoCents > 0.0f && t > p.vibratoDelay) {
            const float fade = std::min(1.0f, (t - p.vibratoDelay) / 0.3f);
            semis += fade * p.vibratoCents / 100.0f * FastSin(p.vibratoHz * t);
        }
        ratio = std::exp2(semis / 12.0f);
        if (filtered) {
            const float envShape = p.filterSustain + (1.0f - p.filterSustain) * filterEnv;
            const float cut = keyCut * std::exp2(p.envOctaves * bright * envShape);
            f1.Set(cut, p.resonance, rate);
            if (p.fourPole) f2.Set(cut, 0.54f, rate);
            filterEnv *= filterMul;
        }
        if (fm) {
            fmIndex = bright * (p.fmIndexSustain + (p.fmIndex - p.fmIndexSustain) * fmEnv) / kTwoPi;
            fmEnv *= fmMul;
        }
        const int m = std::min(n - i0, kControlFrames);
        x.fill(0.0f);
        if (fm) {
            const float dt = baseDt[0] * ratio, dm = dt * p.fmRatio;
            float pc = phase[0], pm = fmPhase;
            for (int k = 0; k < m; ++k)
                x[k] = FastSin(Wrap(pc + static_cast<float>(k + 1) * dt) + fmIndex * FastSin(Wrap(pm + static_cast<float>(k + 1) * dm)));
            phase[0] = Wrap(pc + static_cast<float>(m) * dt);
            fmPhase = Wrap(pm + static_cast<float>(m) * dm);
        } else {
            // The voices side by side in the inner loop: each one's phase is a chain from
            // sample to sample, and the chains of different voices overlap.
            std::array<float, 7> dts{}, inv{};
            for (int v = 0; v < voices; ++v) {
                dts[v] = baseDt[v] * ratio;
                inv[v] = 1.0f / dts[v];
            }
            for (int k = 0; k < m; ++k) {
                float y = 0.0f;
                for (int v = 0; v < voices; ++v) {
                    float ph = phase[v] + dts[v];
                    ph -= static_cast<float>(ph >= 1.0f);
                    phase[v] = ph;
                    if (p.saw > 0.0f) y += p.saw * (2.0f * ph - 1.0f - PolyBlep(ph, dts[v], inv[v]));
                    if (p.pulse > 0.0f) {
                        // Less the wave's mean (2 w - 1), so a narrow pulse carries no offset.
                        float ph2 = ph + 1.0f - p.pulseWidth;
                        ph2 -= static_cast<float>(ph2 >= 1.0f);
                        y += p.pulse * ((ph < p.pulseWidth ? 1.0f : -1.0f) + pulseMean + PolyBlep(ph, dts[v], inv[v]) -
                                        PolyBlep(ph2, dts[v], inv[v]));
                    }
                }
                x[k] = y * voiceNorm;
                ph0[k] = phase[0];
            }
            if (p.triangle > 0.0f)
                for (int k = 0; k < m; ++k) x[k] += p.triangle * (4.0f * std::fabs(ph0[k] - 0.5f) - 1.0f);
            if (p.sine > 0.0f)
                for (int k = 0; k < m; ++k) x[k] += p.sine * FastSin(ph0[k]);
        }
        if (p.sub > 0.0f) {
            const float ds = baseDt[0] * ratio * 0.5f;
            for (int k = 0; k < m; ++k) x[k] += p.sub * FastSin(Wrap(subPhase + static_cast<float>(k + 1) * ds));
            subPhase = Wrap(subPhase + static_cast<float>(m) * ds);
        }
        if (p.noise > 0.0f)
            for (int k = 0; k < m; ++k) x[k] += p.noise * rng.Bipolar();
        if (p.drive > 0.0f)
            for (int k = 0; k < m; ++k) x[k] = SoftClip(x[k] * drive) * driveNorm;
        // Filters, envelope and DC blocker in one loop: their recursions are independent of each
        // other from one sample to the next, so they overlap instead of adding up.
        const float ampTo = amp.At(i0 + kControlFrames);
        const float step = (ampTo - ampFrom) / static_cast<float>(kControlFrames);
        float* o = out.data() + i0;
        if (filtered && p.fourPole) {
            for (int k = 0; k < m; ++k) o[k] = dc.Run(f2.Lowpass(f1.Lowpass(x[k])) * (ampFrom + step * static_cast<float>(k)) * p.level);
        } else if (filtered) {
            for (int k = 0; k < m; ++k) o[k] = dc.Run(f1.Lowpass(x[k]) * (ampFrom + step * static_cast<float>(k)) * p.level);
        } else {
            for (int k = 0; k < m; ++k) o[k] = dc.Run(x[k] * (ampFrom + step * static_cast<float>(k)) * p.level);
        }
        ampFrom = ampTo;
    }
    FinishBuffer(out, static_cast<int>(std::min(p.attack, 0.002f) * rate), kTailFadeFrames / div, false);
    if (div > 1) out.back() = 0.0f;  // the neighbour of the last frame
}

// Six square waves at the inharmonic ratios of a struck metal plate: under a high-pass they give a
// hat or cymbal the shimmer that plain noise lacks.
struct Metal {
    std::array<float, 6> phase{}, dt{};
    Metal(float baseHz, Noise& rng) {
        static constexpr std::array<float, 6> kRatios{1.0f, 1.4826f, 1.8002f, 2.5461f, 2.6303f, 3.8967f};
        for (std::size_t k = 0; k < kRatios.size(); ++k) {
            dt[k] = baseHz * kRatios[k] / kRate;
            phase[k] = rng.Unit();
        }
    }
    // Plain squares: what they fold back above the Nyquist frequency is inharmonic hiss under
    // the high-pass, which is what a cymbal is made of anyway.
    float Next() {
        float x = 0.0f;
        for (std::size_t k = 0; k < phase.size(); ++k) {
            float ph = phase[k] + dt[k];
            ph -= static_cast<float>(ph >= 1.0f);
            phase[k] = ph;
            x += ph < 0.5f ? 1.0f : -1.0f;
        }
        return x * (1.0f / 6.0f);
    }
};

void RenderDrum(const Patch& p, int pitch, int layer, std::uint64_t seed, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(DrumFrames(p)), 0.0f);
    Noise rng(seed);
    const float bright = Brightness(layer);
    const float tone = p.toneHz > 0.0f ? p.toneHz : MidiToHz(static_cast<float>(pitch));
    const int n = static_cast<int>(out.size());
    const float hitMul = std::exp(-1.0f / std::max(1.0f, p.hitDecay * kRate));
    const float noiseMul = std::exp(-1.0f / std::max(1.0f, p.noiseDecay * kRate));
    const float sweepMul = std::exp(-1.0f / std::max(1.0f, p.sweepTime * kRate));
    float hit = 1.0f, nz = 1.0f, sw = 1.0f, ph = 0.0f, ph2 = 0.0f;
    Svf band, high, low;
    switch (p.voice) {
        case Voice::Kick: {
            high.Set(1800.0f, 0.7f);
            const float clickMul = std::exp(-1.0f / (0.004f * kRate));
            float click = 1.0f;
            const float drive = 1.0f + p.drive;
            const float norm = p.level / SoftClip(drive);
            float dt = 0.0f;
            for (int i = 0; i < n; ++i) {
                if (i % kControlFrames == 0) dt = tone * std::exp2(p.sweep * sw) / kRate;
                ph += dt;
                ph -= static_cast<float>(ph >= 1.0f);
                const float x = FastSin(ph) * hit + p.noise * bright * click * high.Highpass(rng.Bipolar());
                out[i] = SoftClip(x * drive) * norm;
                hit *= hitMul;
                sw *= sweepMul;
                click *= clickMul;
            }
            break;
        }
        case Voice::Snare: {
            band.Set(p.noiseHz * (0.8f + 0.2f * bright), 0.9f);
            high.Set(900.0f, 0.7f);
            low.Set(7000.0f, 0.7f);
            const float tailMul = std::exp(-1.0f / (0.09f * kRate));
            float tailEnv = 1.0f, pitchNow = tone;
            for (int i = 0; i < n; ++i) {
                if (i % kControlFrames == 0) pitchNow = tone * std::exp2(p.sweep * sw);
                ph += pitchNow / kRate;
                ph -= static_cast<float>(ph >= 1.0f);
                ph2 += pitchNow * 1.62f / kRate;
                ph2 -= static_cast<float>(ph2 >= 1.0f);
                const float body = (FastSin(ph) + 0.5f * FastSin(ph2)) * hit;
                const float w = rng.Bipolar();
                const float nzPart = (band.Bandpass(w) * 1.6f + 0.5f * high.Highpass(w)) * nz;
                const float room = p.tail * low.Lowpass(w) * tailEnv * (1.0f - nz);
                out[i] = (body * (1.0f - p.noise) + (nzPart * bright + room) * p.noise) * p.level;
                hit *= hitMul;
                nz *= noiseMul;
                sw *= sweepMul;
                tailEnv *= tailMul;
            }
            break;
        }
        case Voice::Clap: {
            band.Set(p.noiseHz, 1.4f);
            low.Set(5000.0f, 0.7f);
            const float burstMul = std::exp(-1.0f / (0.0045f * kRate));
            const int gap = SecondsToFrames(0.0095f);
            const float tailMul = std::exp(-1.0f / (0.09f * kRate));
            float burst = 1.0f, tailEnv = 1.0f;
            for (int i = 0; i < n; ++i) {
                if (i == gap || i == 2 * gap) burst = 1.0f;
                float env;
                if (i < 3 * gap) {
                    env = burst;
                    burst *= burstMul;
                } else {
                    env = nz;
                    nz *= noiseMul;
                    tailEnv *= tailMul;
                }
                const float w = rng.Bipolar();
                const float room = i < 3 * gap ? 0.0f : p.tail * low.Lowpass(w) * tailEnv;
                out[i] = (band.Bandpass(w) * 2.0f * env + room) * p.level;
            }
            break;
        }
        case Voice::Hat:
        case Voice::Cymbal: {
            Metal metal(tone, rng);
            const bool cymbal = p.voice == Voice::Cymbal;
            high.Set(cymbal ? 4500.0f : 6500.0f, 0.8f);
            band.Set(p.noiseHz, 1.2f);
            const int attack = SecondsToFrames(cymbal ? 0.003f : 0.0005f);
            for (int i = 0; i < n; ++i) {
                const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
                const float x = (1.0f - p.noise) * metal.Next() + p.noise * rng.Bipolar();
                const float h = high.Highpass(x);
                out[i] = (h + 0.6f * band.Bandpass(h)) * hit * a * bright * p.level;
                hit *= hitMul;
            }
            break;
        }
        case Voice::Tom: {
            band.Set(tone * 6.0f, 1.0f);
            float dt = 0.0f;
            for (int i = 0; i < n; ++i) {
                if (i % kControlFrames == 0) dt = tone * std::exp2(p.sweep * sw) / kRate;
                ph += dt;
                ph -= static_cast<float>(ph >= 1.0f);
                out[i] = (FastSin(ph) * hit + p.noise * band.Bandpass(rng.Bipolar()) * nz) * p.level;
                hit *= hitMul;
                nz *= noiseMul;
                sw *= sweepMul;
            }
            break;
        }
        case Voice::Shaker: {
            band.Set(p.noiseHz, 1.5f);
            const int attack = SecondsToFrames(0.012f);
            for (int i = 0; i < n; ++i) {
                const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
                out[i] = band.Bandpass(rng.Bipolar()) * 1.5f * nz * a * bright * p.level;
                if (i >= attack) nz *= noiseMul;
            }
            break;
        }
        default: break;
    }
    FinishBuffer(out, kEdgeFadeFrames / 2, kTailFadeFrames, true);
}

// A riser: noise whose band climbs from a low rumble to a hiss while it swells, over the held
// length; it ends at its loudest, where the next section's downbeat takes over.
void RenderRiser(const Patch& p, int gateFrames, std::uint64_t seed, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(NoteFrames(p, gateFrames)), 0.0f);
    Noise rng(seed);
    Svf band;
    const int n = static_cast<int>(out.size());
    for (int i0 = 0; i0 < n; i0 += kControlFrames) {
        const float u = static_cast<float>(i0) / static_cast<float>(std::max(1, gateFrames));
        band.Set(400.0f * std::exp2(4.3f * std::min(u, 1.0f)), 1.8f);
        const int i1 = std::min(n, i0 + kControlFrames);
        for (int i = i0; i < i1; ++i) {
            const float v = std::min(1.0f, static_cast<float>(i) / static_cast<float>(std::max(1, gateFrames)));
            out[i] = band.Bandpass(rng.Bipolar()) * v * v * v * p.level;
        }
    }
    FinishBuffer(out, kEdgeFadeFrames, kTailFadeFrames, true);
}

}  // namespace

int RateDivisor(const Patch& p) { return p.halfRate && (p.voice == Voice::Synth || p.voice == Voice::Fm) ? 2 : 1; }

int NoteFrames(const Patch& p, int gateFrames) {
    switch (p.voice) {
        case Voice::Synth:
        case Voice::Fm: {
            const int held = std::max(1, gateFrames) + std::max(1, SecondsToFrames(p.release));
            if (p.sustain > 0.0f) return held;
            return std::min(held, SecondsToFrames(p.attack) + HitFrames(p.decay * 1.1f));
        }
        case Voice::Riser: return std::max(1, gateFrames) + SecondsToFrames(0.01f);
        default: return DrumFrames(p);
    }
}

void RenderNote(const Patch& p, int pitch, int layer, int gateFrames, std::uint64_t seed, std::vector<float>& out) {
    switch (p.voice) {
        case Voice::Synth:
        case Voice::Fm: RenderTonal(p, pitch, layer, gateFrames, seed, out); break;
        case Voice::Riser: RenderRiser(p, gateFrames, seed, out); break;
        default: RenderDrum(p, pitch, layer, seed, out); break;
    }
}

std::vector<float> RenderNote(const Patch& p, int pitch, int layer, int gateFrames, std::uint64_t seed) {
    std::vector<float> out;
    RenderNote(p, pitch, layer, gateFrames, seed, out);
    return out;
}

}  // namespace Kestrel::Content::Sound
