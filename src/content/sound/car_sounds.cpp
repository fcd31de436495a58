// The car's sounds, mono so that the audio service can place them on the car: the tyre skid
// loop, three impacts, the exhaust pop, the gear click and the thump of a road joint. Impacts
// are struck bodies: a low thump, a crack of noise, the inharmonic ringing of panels, and for
// the harder ones crumpling grains and debris falling after.
#include <cmath>
#include <cstdint>

#include "content/sound/effect_builder.h"
#include "content/sound/sound_library.h"
#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

// Loudness of the loudest 50 ms (dBFS RMS). The components scale these by slip, impulse and the
// like, so each is made to sound right at full volume.
constexpr float kSkidDb = -15.0f;
constexpr float kImpactDb = -10.0f;
constexpr float kPopDb = -11.0f;
constexpr float kClickDb = -15.0f;
constexpr float kThumpDb = -12.0f;

// A struck panel: the modes (Hz, decay s, gain) of one body, all excited at once.
struct PanelMode {
    float hz, decay, gain;
};

void Strike(EffectBuilder& b, float at, const PanelMode* modes, int count, float scale) {
    for (int i = 0; i < count; ++i) b.Mode(at, modes[i].hz, modes[i].decay, modes[i].gain * scale, 0.0f, modes[i].hz * 1.04f);
}

// Crumpling: short grains of band noise, dense at the hit and thinning out over `span` s.
void Crumple(EffectBuilder& b, float at, float span, int grains, float gain, std::uint64_t seed) {
    Noise rng(seed);
    for (int i = 0; i < grains; ++i) {
        const float u = rng.Unit();
        const float t = at + span * u * u;  // squared: bunched toward the hit
        const float low = rng.Range(400.0f, 1500.0f);
        b.Burst(t, rng.Range(0.004f, 0.012f), gain * (1.0f - 0.8f * u) * rng.Range(0.5f, 1.0f), low, low * rng.Range(3.0f, 6.0f));
    }
}

// The skid as one exact period: every part repeats after kSkidFrames, so the loop has no seam.
// The squeal's wobble and the noise's flutter make whole cycles in the loop, its pitch a whole
// number of cycles; the noise is filtered around the loop (twice, keeping the second time), so
// the filters' state at the end is the state the start was rendered from.
constexpr int kSkidFrames = 72000;  // 1.5 s

std::vector<float> SkidLoop() {
    const int n = kSkidFrames;
    const double loopSeconds = static_cast<double>(n) / kRate;
    // About 1150 Hz: the squeal of a tyre at its limit, well inside the ear's sensitive range.
    const double f0 = std::round(1150.0 * loopSeconds) / loopSeconds;
    // An LFO making `cycles` whole cycles over the loop.
    auto cyclic = [&](int cycles, int i, float phase) {
        const float at = static_cast<float>(static_cast<std::int64_t>(cycles) * i % n) / static_cast<float>(n);
        return static_cast<double>(FastSin(at + phase));
    };
    Noise rng(0x5C1D);
    std::vector<float> white(static_cast<std::size_t>(n));
    for (float& w : white) w = rng.Bipolar();
    Svf hp1, hp2, lp1, lp2, rumble1, rumble2;
    hp1.Set(900.0f, 0.7f);
    hp2.Set(900.0f, 0.7f);
    lp1.Set(5000.0f, 0.7f);
    lp2.Set(5000.0f, 0.7f);
    rumble1.Set(280.0f, 0.7f);
    rumble2.Set(280.0f, 0.7f);
    std::vector<float> hiss(static_cast<std::size_t>(n)), low(static_cast<std::size_t>(n));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const float w = white[static_cast<std::size_t>(i)];
            hiss[static_cast<std::size_t>(i)] = lp2.Lowpass(lp1.Lowpass(hp2.Highpass(hp1.Highpass(w))));
            low[static_cast<std::size_t>(i)] = rumble2.Lowpass(rumble1.Lowpass(w));
        }
    std::vector<float> out(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        // Pitch wobbles by a few per cent as the tyre grips and lets go.
        const double wobble = 0.022 * cyclic(9, i, 0.1f) + 0.012 * cyclic(14, i, 0.6f) + 0.018 * cyclic(4, i, 0.3f);
        // The phase accumulates in double precision: over the loop's 1725 cycles a float would
        // drift enough to open a seam.
        phase += f0 * (1.0 + wobble) / kRate;
        phase -= std::floor(phase);
        const float ph = static_cast<float>(phase);
        const double squeal = FastSin(ph) + 0.35 * FastSin(Wrap(2.0f * ph)) + 0.12 * FastSin(Wrap(3.0f * ph));
        const double squealLevel = 0.75 + 0.2 * cyclic(6, i, 0.2f) + 0.05 * cyclic(17, i, 0.7f);
        const double hissLevel = 0.8 + 0.2 * cyclic(11, i, 0.45f);
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * squeal * squealLevel + 2.2 * hiss[static_cast<std::size_t>(i)] * hissLevel +
                               1.2 * low[static_cast<std::size_t>(i)]);
    }
    return out;
}

Clip BuildSkid() { return NormalisedClip(SkidLoop(), 1, kSkidDb, -3.0f); }

Clip BuildLightImpact() {
    EffectBuilder b(0.45f, 1, 0x11);
    static constexpr PanelMode kPanel[] = {{420.0f, 0.05f, 0.35f}, {970.0f, 0.04f, 0.25f}, {1730.0f, 0.025f, 0.15f}};
    b.Burst(0.0f, 0.004f, 0.8f, 800.0f, 8000.0f);
    b.Mode(0.0f, 130.0f, 0.035f, 0.6f, 0.0f, 170.0f);
    Strike(b, 0.0f, kPanel, 3, 1.0f);
    b.Burst(0.003f, 0.03f, 0.15f, 300.0f, 3000.0f);
    return std::move(b).Finish(kImpactDb - 2.0f);
}

Clip BuildMediumImpact() {
    EffectBuilder b(0.9f, 1, 0x22);
    static constexpr PanelMode kPanel[] = {
        {230.0f, 0.09f, 0.3f}, {470.0f, 0.07f, 0.25f}, {790.0f, 0.08f, 0.2f}, {1260.0f, 0.05f, 0.15f}, {2150.0f, 0.04f, 0.12f}};
    b.Mode(0.0f, 80.0f, 0.07f, 0.9f, 0.0f, 140.0f);
    b.Burst(0.0f, 0.02f, 0.9f, 200.0f, 6000.0f);
    b.Burst(0.005f, 0.08f, 0.35f, 300.0f, 3000.0f);  // the panel folding
    Strike(b, 0.0f, kPanel, 5, 1.0f);
    Crumple(b, 0.01f, 0.3f, 14, 0.3f, 0x2201);
    return std::move(b).Finish(kImpactDb);
}

Clip BuildHeavyImpact() {
    EffectBuilder b(1.6f, 1, 0x33);
    static constexpr PanelMode kBody[] = {{180.0f, 0.18f, 0.3f},  {310.0f, 0.15f, 0.28f}, {560.0f, 0.16f, 0.22f},
                                         {905.0f, 0.12f, 0.18f}, {1420.0f, 0.1f, 0.14f},  {2230.0f, 0.07f, 0.1f},
                                         {3170.0f, 0.05f, 0.08f}};
    b.Mode(0.0f, 52.0f, 0.16f, 1.0f, 0.0f, 110.0f, 0.03f);
    b.Burst(0.0f, 0.05f, 1.0f, 80.0f, 7000.0f);
    b.Burst(0.002f, 0.12f, 0.4f, 100.0f, 1200.0f);
    b.Burst(0.01f, 0.2f, 0.35f, 200.0f, 2500.0f);  // the body crumpling
    Strike(b, 0.0f, kBody, 7, 1.0f);
    Crumple(b, 0.005f, 0.6f, 30, 0.35f, 0x3301);
    // Debris: glass and small parts landing, high short rings thinning out over a second.
    Noise rng(0x3302);
    for (int i = 0; i < 18; ++i) {
        const float u = static_cast<float>(i) / 18.0f;
        const float t = 0.12f + 1.1f * u * rng.Range(0.8f, 1.0f);
        const float g = 0.18f * (1.0f - 0.85f * u) * rng.Range(0.6f, 1.0f);
        b.Mode(t, rng.Range(2500.0f, 7000.0f), rng.Range(0.015f, 0.04f), g);
        b.Burst(t, 0.004f, g * 0.6f, 1500.0f, 9000.0f);
    }
    return std::move(b).Finish(kImpactDb + 1.0f);
}

Clip BuildExhaustPop() {
    // A short train of backfires: each a low thump, a crack and a sizzle, unevenly spaced.
    EffectBuilder b(0.5f, 1, 0x44);
    static constexpr float kTimes[] = {0.0f, 0.055f, 0.105f, 0.185f, 0.26f};
    static constexpr float kGains[] = {1.0f, 0.65f, 0.85f, 0.5f, 0.3f};
    for (int i = 0; i < 5; ++i) {
        const float t = kTimes[i], g = kGains[i];
        b.Mode(t, 72.0f + 6.0f * static_cast<float>(i % 3), 0.03f, g, 0.0f, 160.0f, 0.008f);
        b.Burst(t, 0.01f, g * 0.8f, 400.0f, 3500.0f);
        b.Burst(t, 0.004f, g * 0.4f, 3000.0f, 10000.0f);
    }
    return std::move(b).Finish(kPopDb);
}

Clip BuildGearClick() {
    // The selector's metallic click, then the clunk of the gear engaging 28 ms later.
    EffectBuilder b(0.16f, 1, 0x55);
    b.Burst(0.0f, 0.0025f, 0.8f, 2500.0f, 12000.0f);
    b.Mode(0.0f, 1450.0f, 0.008f, 0.35f);
    b.Mode(0.0f, 620.0f, 0.015f, 0.3f);
    b.Mode(0.028f, 140.0f, 0.03f, 0.6f);
    b.Burst(0.028f, 0.006f, 0.4f, 300.0f, 2500.0f);
    return std::move(b).Finish(kClickDb);
}

Clip BuildRoadJoint() {
    // One wheel over an expansion joint: a dull low thud with the tyre's slap on the edge.
    EffectBuilder b(0.28f, 1, 0x66);
    b.Mode(0.0f, 58.0f, 0.05f, 1.0f, 0.0f, 80.0f, 0.01f);
    b.Mode(0.0f, 170.0f, 0.025f, 0.3f);
    b.Burst(0.0f, 0.02f, 0.5f, 40.0f, 500.0f);
    b.Burst(0.0f, 0.003f, 0.15f, 500.0f, 3000.0f);
    return std::move(b).Finish(kThumpDb);
}

}  // namespace

Clip MakeSkidSound() { static const Clip c = BuildSkid(); return c; }
Clip MakeLightImpactSound() { static const Clip c = BuildLightImpact(); return c; }
Clip MakeMediumImpactSound() { static const Clip c = BuildMediumImpact(); return c; }
Clip MakeHeavyImpactSound() { static const Clip c = BuildHeavyImpact(); return c; }
Clip MakeExhaustSound() { static const Clip c = BuildExhaustPop(); return c; }
Clip MakeGearSound() { static const Clip c = BuildGearClick(); return c; }
Clip MakeBumpSound() { static const Clip c = BuildRoadJoint(); return c; }

std::vector<Clip> MakeCollisionSounds() { return {MakeLightImpactSound(), MakeMediumImpactSound(), MakeHeavyImpactSound()}; }

}  // namespace Kestrel::Content::Sound
