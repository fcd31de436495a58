// The sound of a car's engine, made as it plays: a generator (mono, endless) that a streamed
// positional source plays, fed with the car's state every frame.
//
// The model, cheapest first:
// - Firing pulses. A four-stroke engine fires `cylinders` times per two revolutions, so its note
//   is rpm/60 * cylinders/2. One whole cycle of two revolutions is kept as a wavetable: a pulse
//   per cylinder, each slightly early or late and stronger or weaker than the rest (per-cylinder
//   irregularity), which puts the burble of the half orders between the firing harmonics; each
//   firing is also a little louder or softer than the last, at random, as combustion is. The
//   table's spectrum is built directly (pulse shape times the cylinders' phasors) and brought to
//   the time domain with an FFT, band-limited per octave of engine speed so that nothing aliases;
//   neighbouring octaves are cross-faded as the revs cross them. Two tables per octave: sharp
//   pulses for full throttle, soft ones off it; the load blends them (brighter under load).
// - A resonant body: two fixed band-passes (the chassis boom, the exhaust pipe) added to the
//   pulses. Resonances that stay put while the harmonics sweep through them are what make it an
//   engine and not a buzzer.
// - Noise: intake and exhaust hiss, band-passed, shaped by the firing pulses and grown with
//   load; wind and tyre roar that rises with road speed against the top speed.
// - The rev limiter: near the engine speed limit under load the ignition cuts in and out
//   (`limiterRate` times a second), the pulses drop away and the revs dip with each cut.
// - Reversing: the whine of straight-cut reverse gears, a tone at the gear's tooth rate.
// - Distance: the farther the listener, the duller (air, and the car's own body in the way).
//
// Smoothness: every input is followed by a one-pole filter (time constants below) and every
// quantity derived from the inputs is recomputed every kSubBlock samples and interpolated
// linearly across them; the oscillators keep their phase (a fixed-point accumulator), so inputs
// that jump every frame glide instead of clicking or zippering.
//
// Cost: per sample a few table reads, two band-passes, a one-pole and two noise reads; no
// per-sample virtual call, branch on the inputs or allocation. A sub-block runs in two passes:
// the phases (the one chain that stays a sample at a time), then everything else four samples
// at a time, the filters' recursions included as block steps (the band-passes as one linear
// system over four samples, the one-pole as a scan at the coefficient of the four's middle):
// about 0.3 ms per second of sound (bench/audio_mix_bench.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Engine {

struct EngineSynthSettings {
    // Firings per two revolutions. 8: a V8, whose note at 6000 rpm is 400 Hz.
    int cylinders = 8;
    // 0..1: how unevenly the cylinders fire (timing and strength). 0 is a clean buzz; 0.35 gives
    // a sports engine's burble without sounding broken.
    float irregularity = 0.35f;
    // Hz: the body's boom (low, broad) and the exhaust pipe's resonance (mid, narrower).
    float bodyHz = 140.0f, pipeHz = 1250.0f;
    // Cut-outs per second at the rev limiter: 18 is the quick stutter of a modern limiter.
    float limiterRate = 18.0f;
    // rpm below the engine speed limit at which the limiter starts cutting: the drivetrain holds
    // the revs a little under the limit, so the band catches them there.
    float limiterBand = 150.0f;
    // Reverse whine at engine rev/s times this: 19 teeth put 3000 rpm at 950 Hz.
    float reverseTeeth = 19.0f;
    // Peak level of the engine at full throttle on the limiter, before the source's volume: 0.7
    // leaves 3 dB of headroom for the music and the effects heard over it.
    float level = 0.7f;
    std::uint32_t seed = 1;  // of the irregularity and the noise: the same seed, the same sound
};

struct EngineSynthInputs {
    float engineSpeedLimit = 7000;  // rpm
    float topSpeedKph = 300;        // km/h
    float engineSpeed = 0;          // rpm
    float roadSpeedKph = 0;         // km/h
    float load = 0;                 // 0..1: the gas pedal
    bool reversing = false;
    float listenerDistance = 0;     // m from the listener
};

class EngineSynth : public SampleGenerator {
public:
    static constexpr int kSubBlock = 32;  // samples between recomputations: 0.67 ms

    explicit EngineSynth(const EngineSynthSettings& settings = {});

    // Taken in by the next Render, which glides to them.
    void SetInputs(const EngineSynthInputs& inputs);
    const EngineSynthInputs& inputs() const { return targets_; }

    int channels() const override { return 1; }
    std::int64_t lengthFrames() const override { return kEndless; }
    // Live sound: `first` is not a place in anything, so a seek just carries on.
    void Render(std::int64_t first, int count, float* out) override;

private:
    static constexpr std::int64_t kEndless = std::int64_t{1} << 60;
    static constexpr int kTableBits = 12, kTableSize = 1 << kTableBits;
    static constexpr int kOctaves = 4;  // tables for cycle rates up to 25, 50, 100 and 200+ Hz

    struct Biquad {
        float b0 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        // `gain` scales the output (folded into b0 and b2: the recursion is linear).
        void BandPass(float hz, float q, float gain = 1.0f);
        // One sample through the filter with its state held by the caller (in registers).
        float Run(float x, float& s1, float& s2) const {
            const float y = b0 * x + s1;
            s1 = -a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };
    // The two band-passes side by side as one linear system over four samples at a time: with
    // the state s = (body z1, z2, pipe z1, z2) and the inputs x of four samples, the outputs are
    // x + body + pipe = out * s + in * x and the state after them next * s + carry * x
    // (column j of each matrix multiplies s_j or x_j). Samples outside whole fours run the
    // band-passes one by one on the same state.
    struct Resonance {
        alignas(16) float out[4][4], in[4][4], next[4][4], carry[4][4];
        void Build(const Biquad& body, const Biquad& pipe);
    };
    // The quantities derived from the inputs that the samples interpolate between.
    struct Frame {
        double increment = 0;  // phase step of the cycle, in 1/2^32 of a turn per sample
        float cycleHz = 0, load = 0, pulses = 0, noise = 0, wind = 0, whine = 0, whineStep = 0, lowpass = 1;
    };

    struct NoiseTables {
        static constexpr std::uint32_t kLengthA = 1 << 15, kLengthB = 32749;
        // Each with kSubBlock guard samples (its start again), so a sub-block reads on without wrapping.
        std::vector<float> hissA, hissB, roarA, roarB;
    };
    static const NoiseTables& Noise();
    void BuildTables(const EngineSynthSettings& settings);
    void Smooth();
    Frame Derive();
    void RenderSubBlock(const Frame& from, const Frame& to, int n, float* out);

    EngineSynthSettings settings_;
    EngineSynthInputs targets_;
    // Smoothed inputs.
    float rpm_ = 0, load_ = 0, speed_ = 0, reverse_ = 0, distance_ = 0, limiter_ = 0;
    float limitPhase_ = 0;  // of the cut-outs, 0..1
    bool first_ = true;
    Frame last_;
    // Oscillators and filters.
    std::uint32_t phase_ = 0, whinePhase_ = 0, noiseState_ = 1;
    const NoiseTables* noise_ = nullptr;
    std::uint32_t noiseA_ = 0, noiseB_ = 0;  // where the engine reads the shared noise
    Biquad body_, pipe_;
    Resonance resonance_;
    float lowpassState_ = 0;
    std::uint32_t firing_ = 0;  // which cylinder fired last
    float firingGain_ = 1;      // and how strongly
    // tables_[octave]: the soft (off-throttle) and sharp (full-throttle) cycles interleaved, soft
    // at 2 j and sharp at 2 j + 1, with one guard pair: one four-float read at 2 j holds both
    // samples on either side of a phase.
    std::vector<std::vector<float>> tables_;
    std::vector<float> sine_;
};

}  // namespace Kestrel::Engine
