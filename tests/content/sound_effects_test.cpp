// The effects made in code: each short, clean and at a common loudness; the interface pair
// moving in opposite directions; the HUD's "GO!" above its ticks; a seamless skid loop; impacts
// that grow heavier.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "content/sound/effect_builder.h"
#include "content/sound/sound_library.h"
#include "sound_checks.h"

namespace Kestrel::Content::Sound {
namespace {

using namespace SoundTest;

std::vector<float> MonoOf(const Clip& c) { return Mono(c->samples, c->channels); }

TEST(SoundEffects, EveryEffectIsShortCleanAndAsLoudAsTheOthers) {
    struct Expect {
        int channels;
        double minSeconds, maxSeconds;
    };
    const std::map<std::string, Expect> expected{
        {"accept", {2, 0.1, 0.5}},       {"cancel", {2, 0.1, 0.5}},         {"count", {2, 0.1, 0.4}},
        {"go", {2, 0.4, 1.2}},           {"time_extended", {2, 0.5, 1.5}},  {"finish", {2, 1.0, 3.0}},
        {"result_pop", {2, 0.05, 0.3}},  {"skid", {1, 1.0, 2.0}},           {"impact_light", {1, 0.15, 0.6}},
        {"impact_medium", {1, 0.4, 1.2}}, {"impact_heavy", {1, 0.8, 2.0}},  {"exhaust_pop", {1, 0.2, 0.8}},
        {"gear_click", {1, 0.05, 0.3}},  {"road_joint", {1, 0.1, 0.4}},
    };
    ASSERT_EQ(SoundEffects().size(), expected.size());
    for (const EffectEntry& e : SoundEffects()) {
        SCOPED_TRACE(e.name);
        const Clip clip = e.make();
        ASSERT_TRUE(clip);
        const Expect& want = expected.at(e.name);
        EXPECT_EQ(clip->channels, want.channels);
        EXPECT_EQ(clip->sampleRate, Engine::kAudioSampleRate);
        EXPECT_GE(clip->seconds(), want.minSeconds);
        EXPECT_LE(clip->seconds(), want.maxSeconds);
        EXPECT_LT(Db(Peak(clip->samples)), -1.0);
        // Loudness of the loudest 50 ms within a few dB of every other effect: none jarring.
        const float loud = LoudestWindowDb(*clip);
        EXPECT_GE(loud, -18.0f);
        EXPECT_LE(loud, -9.0f);
        const std::vector<float> mono = MonoOf(clip);
        EXPECT_LT(std::fabs(Mean(mono, 0, mono.size())), 2e-3) << "DC";
        if (std::string(e.name) != "skid") {
            // One-shots start and stop at silence: no click at either end.
            EXPECT_LT(std::fabs(mono.front()), 1e-3f);
            EXPECT_LT(std::fabs(mono.back()), 1e-3f);
        }
    }
}

TEST(SoundEffects, EachEffectIsMadeOnceAndShared) {
    for (const EffectEntry& e : SoundEffects()) EXPECT_EQ(e.make().get(), e.make().get()) << e.name;
    const std::vector<Clip> impacts = MakeCollisionSounds();
    ASSERT_EQ(impacts.size(), 3u);
    EXPECT_EQ(impacts[0].get(), MakeLightImpactSound().get());
    EXPECT_EQ(impacts[2].get(), MakeHeavyImpactSound().get());
}

// Pitch of the first and the last 40 ms of the sound's loud part.
std::pair<double, double> PitchAtStartAndEnd(const Clip& clip) {
    const std::vector<float> m = MonoOf(clip);
    const double peak = Peak(m);
    std::size_t last = m.size();
    while (last > 0 && std::fabs(m[last - 1]) < 0.05 * peak) --last;
    const std::size_t window = 1920;
    return {PitchHz(m, 0, window, 200.0, 3000.0), PitchHz(m, last - window, window, 200.0, 3000.0)};
}

TEST(SoundEffects, AcceptRisesAndCancelFalls) {
    const auto [acceptFrom, acceptTo] = PitchAtStartAndEnd(MakeAcceptSE());
    const auto [cancelFrom, cancelTo] = PitchAtStartAndEnd(MakeCancelSE());
    EXPECT_GT(acceptTo, acceptFrom * 1.2) << acceptFrom << " Hz to " << acceptTo << " Hz";
    EXPECT_LT(cancelTo, cancelFrom / 1.2) << cancelFrom << " Hz to " << cancelTo << " Hz";
    // Accept is the brighter of the two.
    const auto bright = [](const Clip& c) { const auto m = MonoOf(c); return Rms(Band(m, 3000.0, true)) / Rms(m); };
    EXPECT_GT(bright(MakeAcceptSE()), bright(MakeCancelSE()));
}

TEST(SoundEffects, GoIsHigherAndLongerThanTheCountTick) {
    const Clip tick = MakeCountSE(), go = MakeGoSE();
    const auto tickPitch = PitchAtStartAndEnd(tick).first;
    const std::vector<float> g = MonoOf(go);
    EXPECT_NEAR(tickPitch, 880.0, 20.0) << "the tick is an A";
    // "GO!" is the A major chord over the ticks: its energy sits an octave higher.
    const double tickHigh = Rms(Band(MonoOf(tick), 1300.0, true)) / Rms(MonoOf(tick));
    const double goHigh = Rms(Band(g, 1300.0, true)) / Rms(g);
    EXPECT_GT(goHigh, tickHigh);
    EXPECT_GT(go->seconds(), 2.0 * tick->seconds());
}

// The skid plays looped for the car's whole life: its last sample must lead into its first as
// any sample leads into the next, and its level must not dip or swell around the wrap.
TEST(SoundEffects, TheSkidLoopHasNoSeam) {
    const Clip skid = MakeSkidSound();
    const std::vector<float>& s = skid->samples;
    ASSERT_EQ(skid->channels, 1);
    std::vector<double> steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const double typical = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::fabs(s.front() - s.back()), typical) << "the wrap steps further than 99.9 % of the loop's steps";
    const std::size_t w = 2400;
    const double start = Rms(s, 0, w), end = Rms(s, s.size() - w, s.size()), all = Rms(s);
    EXPECT_NEAR(Db(start / all), 0.0, 3.0);
    EXPECT_NEAR(Db(end / all), 0.0, 3.0);
    // A squeal: a clear tone in the tyre's range over the noise.
    EXPECT_NEAR(PitchHz(s, 0, 9600, 500.0, 3000.0), 1150.0, 60.0);
}

TEST(SoundEffects, ImpactsGrowHeavierFromTapToCrash) {
    const std::vector<Clip> impacts = MakeCollisionSounds();
    double lastSeconds = 0.0, lastLowShare = 0.0, lastEnergy = 0.0;
    for (const Clip& c : impacts) {
        const std::vector<float> m = MonoOf(c);
        // Heavier hits last longer, carry more of their energy low, and more energy in all.
        const double energy = Rms(m) * Rms(m) * static_cast<double>(m.size());
        const double lowShare = Rms(Band(m, 200.0, false)) / Rms(m);
        EXPECT_GT(c->seconds(), lastSeconds);
        EXPECT_GT(lowShare, lastLowShare * 0.9);
        EXPECT_GT(energy, lastEnergy);
        lastSeconds = c->seconds();
        lastLowShare = lowShare;
        lastEnergy = energy;
    }
}

}  // namespace
}  // namespace Kestrel::Content::Sound
