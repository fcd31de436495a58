// The small signal toolkit every made-in-code sound is built from: a seeded noise source, band-
// limited oscillator edges (polyBLEP), a state-variable filter, a cheap sine and a soft limiter.
// Everything here is a plain value type with no hidden state, so a sound rendered twice from the
// same seed is the same sound, whatever else has been rendered in between.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Content::Sound {

inline constexpr float kRate = static_cast<float>(Engine::kAudioSampleRate);
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

inline float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
inline int SecondsToFrames(float s) { return static_cast<int>(std::lround(s * kRate)); }

// splitmix64: one 64-bit state, good enough for audio noise, and seeded per sound so that no
// sound shares a stream with another (or with the game's own random draws).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed ^ 0x6A09E667F3BCC909ull) {}

    std::uint32_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Unit() * 2.0f - 1.0f; }                                   // [-1, 1)
    float Range(float a, float b) { return a + (b - a) * Unit(); }

private:
    std::uint64_t state_;
};

// Mixes a key and a salt into a seed, so each note or hit gets its own noise.
inline std::uint64_t HashSeed(std::uint64_t a, std::uint64_t b) {
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// PolyBLEP residual for a unit step at phase 0 of an oscillator advancing `dt` cycles a sample
// (`invDt` = 1 / dt): subtracting it from a naive saw (or adding it at a pulse's edges) removes
// most of the aliasing that a hard edge folds back below the Nyquist frequency. Written with
// selects rather than branches, so a loop over samples can become vector code.
inline float PolyBlep(float t, float dt, float invDt) {
    const float a = t * invDt;
    const float b = (t - 1.0f) * invDt;
    const float rising = a + a - a * a - 1.0f;  // just after the edge
    const float falling = b * b + b + b + 1.0f; // just before it
    return t < dt ? rising : (t > 1.0f - dt ? falling : 0.0f);
}

// The fractional part of a non-negative phase, through an integer conversion (exact, and
// cheaper than floor on every target).
inline float Wrap(float phase) { return phase - static_cast<float>(static_cast<int>(phase)); }

// sin(2 pi x) for x above -64, from a wrapped parabola with one correction step: the largest error is
// about 0.1 %, i.e. harmonics below -60 dB, inaudible under everything it is used for.
inline float FastSin(float x) {
    x -= static_cast<float>(static_cast<int>(x + 64.5f)) - 64.0f;  // -0.5 .. 0.5, for any x above -64
    const float y = 8.0f * x - 16.0f * x * std::fabs(x);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// Branch-free min and max in the form compilers map straight onto vector instructions.
inline float MinF(float a, float b) { return a < b ? a : b; }
inline float MaxF(float a, float b) { return a > b ? a : b; }

// tanh(x) as a rational fit, exact at 0 and reaching +-1 at +-3; monotonic, cheap, no branch.
inline float SoftClip(float x) {
    x = MaxF(-3.0f, MinF(x, 3.0f));
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// max(v, 0) from a sum and an absolute value: exact, and unlike a comparison it never stops a
// compiler from turning the loop around it into vector code.
inline float Positive(float v) { return 0.5f * (v + std::fabs(v)); }

// A transparent soft limiter for a mix: samples below `knee` pass unchanged, louder ones bend
// smoothly (slope 1 at the knee) toward `ceiling`, which no output reaches. Stateless, so a seek
// renders exactly what playing through renders.
inline float SoftLimit(float x, float knee, float ceiling) {
    const float a = std::fabs(x);
    const float room = ceiling - knee;
    const float excess = Positive(a - knee);
    float over = excess / room;
    over -= Positive(over - 3.0f);  // the rational tanh below reaches 1 at 3
    const float o2 = over * over;
    return std::copysign(a - excess + room * over * (27.0f + o2) / (27.0f + 9.0f * o2), x);
}

// Topology-preserving state-variable filter (trapezoidal integration): stable under fast cutoff
// changes, so envelopes can sweep it; gives low-, band- and high-pass from one state. The state
// update is written as one 2x2 step (the same arithmetic as the textbook form, regrouped) so
// that its recursion, which bounds how fast a note renders, is two multiplies and two adds deep.
class Svf {
public:
    // `hz` is clamped below the Nyquist frequency; `q` 0.5 (soft) .. 10 (ringing).
    void Set(float hz, float q, float rate = kRate) {
        hz = std::clamp(hz, 10.0f, rate * 0.49f);
        const float g = std::tan(kPi * hz / rate);
        k_ = 1.0f / std::max(q, 0.1f);
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
        m11_ = 2.0f * a1_ - 1.0f;
        m12_ = -2.0f * a2_;
        m22_ = 1.0f - 2.0f * a3_;
    }
    void Run(float v0) {
        const float d = v0 - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * d;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * d;
        const float ic1 = m11_ * ic1_ + m12_ * ic2_ + 2.0f * a2_ * v0;
        ic2_ = 2.0f * a2_ * ic1_ + m22_ * ic2_ + 2.0f * a3_ * v0;
        ic1_ = ic1;
        lp_ = v2;
        bp_ = v1;
        hp_ = v0 - k_ * v1 - v2;
    }
    float Lowpass(float x) { Run(x); return lp_; }
    float Bandpass(float x) { Run(x); return bp_; }
    float Highpass(float x) { Run(x); return hp_; }
    float lp() const { return lp_; }
    float bp() const { return bp_; }
    float hp() const { return hp_; }

private:
    float k_ = 1, a1_ = 1, a2_ = 0, a3_ = 0, m11_ = 1, m12_ = 0, m22_ = 1;
    float ic1_ = 0, ic2_ = 0, lp_ = 0, bp_ = 0, hp_ = 0;
};

// One-pole DC blocker at about 12 Hz: sounds with a pitch sweep or an asymmetric envelope leave
// a little offset that would otherwise add up in a mix.
class DcBlocker {
public:
    explicit DcBlocker(float rate = kRate) : pole_(1.0f - kTwoPi * 12.0f / rate) {}
    float Run(float x) {
        const float y = x - x1_ + pole_ * y1_;
        x1_ = x;
        y1_ = y;
        return y;
    }

private:
    float pole_;
    float x1_ = 0, y1_ = 0;
};

}  // namespace Kestrel::Content::Sound
