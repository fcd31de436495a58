// The engine synthesiser: its note follows the revs, load makes it louder, jumping inputs do not
// click, the limiter stutters, reversing whines, and it plays as a component in a scene.
#include "platform/audio/engine_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio_scene.h"
#include "platform/audio/engine_sound_synth.h"

namespace Kestrel::Engine {
namespace {

// Renders `seconds` of `synth` in frames of 800 samples, as the mixer asks for them.
std::vector<float> Play(EngineSynth& synth, double seconds) {
    // The length is cut to whole samples: 0.5 s gives 24000.
    std::vector<float> out(static_cast<std::size_t>(seconds * kAudioSampleRate));
    // The last block is shortened when the length is no multiple of 800. `first` is 0 for every
    // block: the synth goes on from its own state, so a second Play continues the sound of the
    // first, and tests use that to throw away a warm-up.
    for (std::size_t at = 0; at < out.size(); at += kFrameSamples)
        synth.Render(0, static_cast<int>(std::min<std::size_t>(kFrameSamples, out.size() - at)), out.data() + at);
    return out;
}

EngineSynthInputs At(float rpm, float load, bool reversing = false) {
    EngineSynthInputs in;
    in.engineSpeedLimit = 7500;
    in.topSpeedKph = 300;
    in.engineSpeed = rpm;
    // Ties road speed to revs as in one fixed gear: 6000 rpm gives 100 km/h. The highest revs used
    // here, 7450, give about 124, well below the top speed.
    in.roadSpeedKph = rpm / 60;
    in.load = load;
    in.reversing = reversing;
    return in;
}

// Magnitude of `hz` in the samples (Goertzel), normalised to a sine's amplitude.
double Magnitude(const std::vector<float>& x, double hz) {
    // `c` is the one coefficient the recurrence below needs, so a single frequency costs one pass
    // over the samples.
    const double w = 2 * std::numbers::pi * hz / kAudioSampleRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push a power near 0 slightly below it, and the square root would then be NaN.
    // The factor 2 / N turns the result into an amplitude: a sine of 0.5 over whole periods gives
    // 0.5. The input must not be empty.
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(x.size());
}

double Rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0) {
    // A `to` of 0 stands for the end of the samples. The range must hold at least one sample, or
    // the division below is 0 by 0.
    if (to == 0) to = x.size();
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

float MaxStep(const std::vector<float>& x) {
    float step = 0;
    for (std::size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
}

// Searches the spectrum for its strongest tone at five engine speeds and expects the firing rate
// each time, so a note stuck on a multiple or a fraction of it fails.
TEST(EngineSynth, TheStrongestToneIsTheFiringRateAndRisesWithTheRevs) {
    double last = 0;
    for (float rpm : {1200.0f, 2500.0f, 4000.0f, 5500.0f, 7000.0f}) {
        SCOPED_TRACE(rpm);
        EngineSynth synth;
        synth.SetInputs(At(rpm, 0.7f));
        // This stretch is thrown away, so that the start of the sound does not enter the
        // measurement.
        Play(synth, 0.2);
        const std::vector<float> x = Play(synth, 0.5);
        double best = 0, bestHz = 0;
        // Half a second of samples separates tones about 2 Hz apart, so steps of 1 Hz do not jump
        // over a peak.
        for (double hz = 20; hz <= 2000; hz += 1) {
            const double m = Magnitude(x, hz);
            if (m > best) best = m, bestHz = hz;
        }
        // 1200 rpm gives 80 Hz and 7000 rpm about 467 Hz, both well inside the range searched.
        const double firing = rpm / 60.0 * 4;  // eight cylinders: four firings per revolution
        EXPECT_NEAR(bestHz, firing, firing * 0.03);
        EXPECT_GT(bestHz, last);
        last = bestHz;
    }
}

TEST(EngineSynth, LoadMakesItLouderAndBrighter) {
    double lastRms = 0, lastBright = 0;
    for (float load : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(load);
        EngineSynth synth;
        EngineSynthInputs in = At(3500, load);
        in.roadSpeedKph = 0;  // the engine alone
        synth.SetInputs(in);
        Play(synth, 0.2);
        const std::vector<float> x = Play(synth, 0.5);
        const double rms = Rms(x);
        // Brightness: energy of the 6th to 10th firing harmonics against the first.
        double upper = 0;
        // The firing rate at 3500 rpm is about 233 Hz, so these harmonics run from 1400 to about
        // 2333 Hz.
        for (int k = 6; k <= 10; ++k) upper += Magnitude(x, 3500.0 / 60 * 4 * k);
        // A ratio to the first harmonic, so that sound which merely gets louder does not count as
        // brighter.
        const double bright = upper / Magnitude(x, 3500.0 / 60 * 4);
        // The first pass compares with 0 and only asks for some sound. Each later load must be at
        // least a fifth louder than the one before.
        EXPECT_GT(rms, lastRms * 1.2);
        EXPECT_GT(bright, lastBright);
        lastRms = rms;
        lastBright = bright;
    }
}

TEST(EngineSynth, InputsThatJumpEveryFrameNeitherClickNorBreakTheNote) {
    // The steepest a clean note gets: full throttle at high revs, reversing too.
    EngineSynth steady;
    steady.SetInputs(At(6500, 1, true));
    Play(steady, 0.2);
    // The yardstick for a click comes from the synth itself, so it moves along if the note is made
    // steeper or softer.
    const float cleanStep = MaxStep(Play(steady, 0.5));

    EngineSynth synth;
    synth.SetInputs(At(3000, 0));
    Play(synth, 0.2);
    std::vector<float> x;
    for (int frame = 0; frame < 60; ++frame) {
        // Gear changes, the pedal slammed and lifted, reverse engaged and left, every frame.
        const bool odd = frame % 2 == 1;
        // Revs and load switch on every frame and reverse on every second one, so four frames go
        // through all four combinations.
        synth.SetInputs(At(odd ? 6500.0f : 3000.0f, odd ? 1.0f : 0.0f, frame % 4 < 2));
        std::vector<float> block(kFrameSamples);
        synth.Render(0, kFrameSamples, block.data());
        // Blocks are joined before they are measured, because a click would most likely sit at the
        // seam between two of them.
        x.insert(x.end(), block.begin(), block.end());
    }
    EXPECT_LT(MaxStep(x), 1.25f * cleanStep) << "a click is a step larger than any the note makes";
    // Needed besides the step check: a comparison with NaN is false, so MaxStep would pass over
    // such samples without a sign.
    for (float v : x) ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(*std::max_element(x.begin(), x.end()), 1.0f);
}

TEST(EngineSynth, AtTheLimitUnderLoadTheIgnitionCutsInAndOut) {
    struct Case {
        float rpm, load;
        bool stutters;
    };
    // The first case is 50 rpm below the limit of 7500 under full load. The others take away one
    // condition each, the revs or the load, and must run smoothly.
    for (const Case& c : {Case{7450, 1, true}, Case{7000, 1, false}, Case{7450, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.rpm << " rpm, load " << c.load);
        EngineSynth synth;
        synth.SetInputs(At(c.rpm, c.load));
        Play(synth, 0.2);
        const std::vector<float> x = Play(synth, 1.0);
        // Loudness in 5 ms windows: the cuts make it swing, a steady engine hardly does.
        double lo = 1e9, hi = 0;
        // At 7450 rpm the firing rate is about 497 Hz, so a window of 240 samples holds some two
        // and a half firings. That is enough to even out the note itself and short enough to catch
        // a cut.
        for (std::size_t at = 0; at + 240 <= x.size(); at += 240) {
            const double r = Rms(x, at, at + 240);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        if (c.stutters)
            EXPECT_GT(hi / lo, 3.0);
        else
            EXPECT_LT(hi / lo, 3.0);
    }
}

TEST(EngineSynth, ReversingWhinesAtTheGearsToothRate) {
    // 2400 rpm is 40 turns a second, times the number of teeth. The count is read from the default
    // settings, so the test follows if that changes.
    const double whineHz = 2400.0 / 60 * EngineSynthSettings{}.reverseTeeth;
    double forward = 0, backward = 0;
    for (bool reversing : {false, true}) {
        EngineSynth synth;
        synth.SetInputs(At(2400, 0.5f, reversing));
        Play(synth, 0.3);
        (reversing ? backward : forward) = Magnitude(Play(synth, 0.5), whineHz);
    }
    // The forward run measures what the engine puts at this frequency anyway, so the whine has to
    // stand out from it tenfold.
    EXPECT_GT(backward, 10 * forward);
}

TEST(EngineSynth, TheSameSeedAndInputsGiveTheSameSamples) {
    auto run = [](std::uint32_t seed) {
        EngineSynthSettings s;
        s.seed = seed;
        EngineSynth synth(s);
        std::vector<float> x;
        for (int frame = 0; frame < 30; ++frame) {
            // Revs climb from 2000 to 6350, load runs from 0 to 1 every seven frames and reverse
            // comes in at frame 21, so that the comparison covers changing inputs too.
            synth.SetInputs(At(2000 + 150.0f * frame, frame % 7 / 6.0f, frame > 20));
            std::vector<float> block(kFrameSamples);
            synth.Render(0, kFrameSamples, block.data());
            x.insert(x.end(), block.begin(), block.end());
        }
        return x;
    };
    EXPECT_TRUE(run(1) == run(1));
    // Without this, a synth that ignored its seed would pass the line above.
    EXPECT_FALSE(run(1) == run(2)) << "another seed is another engine";
}

using EngineSoundSynthTest = AudioScene;

TEST_F(EngineSoundSynthTest, PlaysOnAPositionalSourceOfItsObjectAndStopsWithIt) {
    GameObject& car = rt.CreateObject("car");
    car.transform().set_position({3, 0, 0});  // to the right of the ear
    EngineSoundSynth& engine = car.AddComponent<EngineSoundSynth>();
    engine.set_listener(ear->GetComponent<AudioListener>());
    engine.set_engineSpeedLimit(7500);
    engine.set_topSpeedKph(300);
    engine.set_engineSpeed(4000);
    engine.set_load(0.8f);
    Run(10);
    // Nothing in this test adds an AudioSource, so one found here was brought along by the synth
    // component.
    AudioSource* source = car.GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->spatial);
    // The last five of the ten frames, leaving out the start of the sound.
    const std::int64_t from = Now() - 5 * kFrameSamples;
    EXPECT_GT(capture->Rms(1, from, Now()), 0.02f);
    EXPECT_GT(capture->Rms(1, from, Now()), 3 * capture->Rms(0, from, Now())) << "heard from the right";
    // The car is 3 units from the ear at the origin, and that distance must reach the synth's
    // inputs.
    EXPECT_NEAR(engine.synth()->inputs().listenerDistance, 3.0f, 1e-4f);

    car.SetActive(false);
    // Leaves frames for the fade, so that the last one can be held to exact silence.
    Run(3);
    EXPECT_EQ(capture->Peak(1, Now() - kFrameSamples, Now()), 0.0f);
    car.SetActive(true);
    Run(3);
    EXPECT_TRUE(source->isPlaying()) << "back when the car is";
}

}  // namespace
}  // namespace Kestrel::Engine
