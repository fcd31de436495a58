// The mix as a whole: its length in step with frame time, mixer groups, pause, lazy clips,
// repeatability, and running silent without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>

#include "audio_scene.h"
#include "platform/runtime/engine_settings.h"

namespace Kestrel::Engine {
namespace {

using AudioServiceTest = AudioScene;

// Checks that the mix length follows the summed frame times to within one sample frame, through
// even frames, uneven ones and a stopped game clock. The later figures build on the 600 frames
// already run, so the order of the three parts matters.
TEST_F(AudioServiceTest, TheMixIsAsLongAsTheFramesWhateverTheirLengths) {
    Run(600);
    EXPECT_EQ(capture->frames(), 600 * kFrameSamples) << "600 frames of 1/60 s are 10 s exactly";
    // Uneven frames: the fractions are carried, never lost or doubled.
    double seconds = 0;
    for (int i = 0; i < 500; ++i) {
        // The three lengths come to about 333.33, 590.4 and 1600 sample frames. Rounding each
        // frame by itself would drop about 0.73 in every three, over 120 by the end of the loop,
        // far outside the tolerance of 1 below.
        const float dt = (i % 3 == 0) ? 1.0f / 144 : (i % 3 == 1 ? 0.0123f : 1.0f / 30);
        rt.Frame(dt);
        seconds += dt;
    }
    const double expected = 600.0 * kFrameSamples + seconds * kAudioSampleRate;
    EXPECT_NEAR(static_cast<double>(capture->frames()), expected, 1.0);
    // The service's own counter must agree with what the sink was handed, since other tests use
    // either one as the clock.
    EXPECT_EQ(audio->frames(), capture->frames());
    // A time scale of 0 (the game's pause menu) stops game time, not sound.
    rt.time().timeScale = 0;
    // Only the growth from here on is compared, because the uneven frames leave a total that is no
    // round number.
    const std::int64_t before = capture->frames();
    Run(60);
    EXPECT_EQ(capture->frames() - before, 60 * kFrameSamples);
}

// Stereo noise that grows louder, so that its running peak rises again and again, each time in
// whichever sample it happens to fall.
class RisingNoise : public SampleGenerator {
public:
    // Two channels, so Render must write 2 * count floats, left and right in turn.
    int channels() const override { return 2; }
    std::int64_t lengthFrames() const override { return kAudioSampleRate; }
    void Render(std::int64_t first, int count, float* out) override {
        for (int i = 0; i < 2 * count; ++i) {
            // An xorshift step. The state runs on from call to call and ignores `first`, so the
            // noise depends on the order of calls and would not repeat after a seek.
            state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
            // The integer division i / 2 gives both samples of a frame the same level. It climbs
            // from 0.2 at frame 0 towards 0.9 at the end of the second; at frame 24000 it is 0.55.
            const float level = 0.2f + 0.7f * static_cast<float>(first + i / 2) / kAudioSampleRate;
            // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^24 gives [0,
            // 1), then doubling and subtracting 1 gives [-1, 1), so no sample exceeds its level.
            out[i] = level * (static_cast<float>(state_ >> 8) / 16777216.0f * 2 - 1);
        }
    }

private:
    // Must not be 0: xorshift maps 0 to 0, and the noise would turn into a constant.
    std::uint32_t state_ = 1;
};

// Compares the service's running peak with one worked out here from the captured samples, after
// every frame, so that a peak missed in either channel shows at once.
TEST_F(AudioServiceTest, ThePeakIsTheLargestSampleOfTheMixSoFar) {
    AudioSource& s = AddSource("noise", AudioClip::FromGenerator("noise", std::make_unique<RisingNoise>()));
    s.Play();
    float largest = 0;
    std::size_t seen = 0;
    for (int frame = 0; frame < 50; ++frame) {
        Run(1);
        // `seen` lives outside the loop, so each pass scans just the samples added by the last
        // frame, both channels interleaved.
        for (; seen < capture->samples.size(); ++seen) largest = std::max(largest, std::fabs(capture->samples[seen]));
        // Exact equality is meant: both sides are the maximum of the same floats, with no
        // arithmetic that could round differently.
        ASSERT_EQ(audio->peak(), largest) << "frame " << frame;
    }
    // Guards against a pass on near silence. After 50 frames, or 40000 sample frames, the noise
    // level has reached about 0.78.
    EXPECT_GT(largest, 0.7f);
    EXPECT_EQ(audio->clippedSamples(), 0);  // the library keeps its output within full scale
}

TEST_F(AudioServiceTest, AGroupFollowsItsDecibelParameterWithinAFrameAndWithoutClicks) {
    rt.audioMixer().Expose("SEVolume", 0.0f);
    auto group = std::make_shared<AudioMixerGroup>("SE", "SEVolume");
    AudioSource& s = AddSource("tone", SineClip("tone", 200, 0.8f, 1.0));
    s.loop = true;
    s.mixerGroup = group;
    s.Play();
    Run(3);
    // The tone's own steepest step, taken once the start has settled. For 200 Hz at 0.8 it is
    // about 0.021, and a period is 240 samples, so one frame of 800 covers more than three.
    const float tone = capture->MaxStep(0, Now() - 800, Now());
    struct Step {
        float db, peak;
    };
    // Gain is 10^(dB / 20): -6.0206 dB is one half, so 0.8 becomes 0.4, and -80 dB is 0.0001,
    // which leaves 0.00008 and passes as 0. The order makes the gain fall, rise, fall part of the
    // way and fall again.
    for (const Step& step : {Step{-80, 0.0f}, Step{0, 0.8f}, Step{-6.0206f, 0.4f}, Step{-200, 0.0f}}) {
        SCOPED_TRACE(step.db);
        rt.audioMixer().SetFloat("SEVolume", step.db);
        const std::int64_t change = Now();
        Run(1);  // the frame that fades
        const std::int64_t settled = Now();
        Run(2);
        EXPECT_NEAR(capture->Peak(0, settled, Now()), step.peak, 0.005f);
        // Starting one sample before the change includes the seam between the old gain and the
        // new. A fade of 0.8 spread over 800 samples adds about 0.001 a sample, which the margin
        // of 0.002 allows.
        EXPECT_LT(capture->MaxStep(0, change - 1, Now()), tone + 0.002f);
    }
    EXPECT_EQ(AudioMixerGroup("none").Gain(rt.audioMixer()), 1.0f) << "no parameter: 0 dB";
    EXPECT_EQ(AudioMixerGroup("typo", "SEVolum").Gain(rt.audioMixer()), 1.0f) << "an unexposed one too";
}

TEST_F(AudioServiceTest, ApplicationPauseMutesAndResumeRestores) {
    AudioSource& s = AddSource("music", LevelClip("bed", {0.5f}, 2.0));
    s.loop = true;
    s.Play();
    Run(3);
    rt.NotifyPause(true);
    EXPECT_TRUE(audio->paused());
    // This frame holds the fade to silence, so it is run apart and left out of the peak below.
    Run(1);
    Run(3);
    EXPECT_EQ(capture->Peak(0, Now() - 3 * 800, Now()), 0.0f);
    EXPECT_TRUE(s.isPlaying()) << "muted, not stopped";
    rt.NotifyPause(false);
    Run(2);
    EXPECT_NEAR(capture->Peak(0, Now() - 800, Now()), 0.5f, 0.002f);
    // Two frames have run since the resume, so the window of three also takes in the last muted
    // frame and the seam. A constant level has no steps of its own: returning without a fade would
    // show as 0.5.
    EXPECT_LT(capture->MaxStep(0, Now() - 3 * 800, Now()), 0.01f) << "faded back in";
}

TEST_F(AudioServiceTest, LazyClipsAreMadeOnFirstUseOrInTheBackgroundAndFailQuietly) {
    int made = 0;
    // The lambda counts through a reference to a local, so the clip must not be made after this
    // test returns.
    auto lazy = AudioClip::Lazy("lazy", [&made] {
        ++made;
        SampleBuffer b;
        b.samples.assign(kAudioSampleRate, 0.25f);
        return AudioClip::Content(std::move(b));
    });
    auto early = AudioClip::Lazy("early", [] {
        // The delay makes it likely that the clip is still being made when PlayOneShot asks for
        // it, so that the wait is really exercised.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SampleBuffer b;
        b.samples.assign(kAudioSampleRate, 0.125f);
        return AudioClip::Content(std::move(b));
    });
    auto broken = AudioClip::Lazy("broken", []() -> AudioClip::Content { throw std::runtime_error("out of tune"); });
    early->Prepare();
    EXPECT_EQ(made, 0) << "nothing is made before it is needed";
    AudioSource& s = AddSource("s", lazy);
    // The failure below is expected. It is kept off the console but still recorded in rt.errors().
    rt.printErrors = false;
    s.Play();
    s.PlayOneShot(early);  // waits for its thread: the mix is the same however fast that was
    s.PlayOneShot(broken);
    s.PlayOneShot(broken);
    EXPECT_EQ(made, 1);
    // Only `early` counts: a clip that failed to be made takes up no one-shot.
    EXPECT_EQ(s.playingOneShots(), 1);
    Run(3);
    // Both levels add up: 0.25 from the looping source's clip and 0.125 from the one-shot.
    EXPECT_NEAR(capture->Peak(0, Now() - 800, Now()), 0.375f, 0.002f);
    ASSERT_EQ(rt.errors().size(), 1u) << "a broken clip is reported once";
    EXPECT_NE(rt.errors()[0].find("out of tune"), std::string::npos) << rt.errors()[0];
    EXPECT_TRUE(broken->empty());
}

TEST(AudioClipBuffer, ASharedBufferIsPlayedInPlaceUnlessItsSamplesNeedMakingSafe) {
    auto clean = std::make_shared<SampleBuffer>();
    // Both ends of the range, -1 and 1, are legal values and must not cause a copy.
    clean->samples = {0.5f, -1.0f, 1.0f, 0.0f};
    auto wild = std::make_shared<SampleBuffer>();
    // One sample above the range, one below it, one NaN and one that is fine as it is. They should
    // come out as 1, -1, 0 and 0.25.
    wild->samples = {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    const std::vector<float> wildBefore(wild->samples);

    auto inPlace = AudioClip::Lazy("clean", [clean] { return AudioClip::Content(std::shared_ptr<const SampleBuffer>(clean)); });
    EXPECT_EQ(inPlace->data().buffer, clean.get()) << "no copy of a buffer that is kept anyway";

    auto copied = AudioClip::FromBuffer("wild", SampleBuffer(*wild));
    auto sharedWild = AudioClip::Lazy("wild shared", [wild] { return AudioClip::Content(std::shared_ptr<const SampleBuffer>(wild)); });
    // Checked first because a null pointer would also differ from wild.get() and let the next line
    // pass.
    ASSERT_NE(sharedWild->data().buffer, nullptr);
    EXPECT_NE(sharedWild->data().buffer, wild.get());
    EXPECT_EQ(sharedWild->data().buffer->samples, copied->data().buffer->samples) << "made safe as an owned buffer is";
    EXPECT_EQ(copied->data().buffer->samples, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.25f}));
    for (std::size_t i = 0; i < wildBefore.size(); ++i)  // NaN compares unequal: compare the bits
        EXPECT_EQ(std::memcmp(&wild->samples[i], &wildBefore[i], sizeof(float)), 0) << "the shared buffer is left alone";

    // A maker may return without throwing and still deliver nothing. That must end as an empty
    // clip with an error text.
    auto null = AudioClip::Lazy("null", [] { return AudioClip::Content(std::shared_ptr<const SampleBuffer>()); });
    EXPECT_TRUE(null->empty());
    EXPECT_NE(null->error().find("null"), std::string::npos) << null->error();
}

TEST_F(AudioServiceTest, TheSameScriptGivesTheSameSamples) {
    // Each call builds its own Runtime, so no state passes from one render to the next. The
    // samples are copied out on return, before the runtime that holds the sink goes away.
    auto render = [] {
        Runtime r;
        AudioService& a = AudioService::Of(r);
        a.Open({.output = AudioOutput::Loopback});
        CaptureSink& cap = a.AddSink(std::make_unique<CaptureSink>());
        r.CreateObject("ear").AddComponent<AudioListener>();
        GameObject& car = r.CreateObject("car");
        AudioSource& engine = car.AddComponent<AudioSource>();
        engine.set_clip(AudioClip::FromGenerator("stream", std::make_unique<LevelStream>(std::vector<float>{0.1f, -0.2f, 0.3f})));
        engine.spatial = true;
        engine.loop = true;
        engine.Play();
        auto shot = SineClip("shot", 330, 0.3f, 0.3);
        for (int f = 0; f < 240; ++f) {
            // Position and pitch change on every frame, six one-shots start along the way and one
            // seek falls in the middle, so the comparison covers all of these paths.
            car.transform().set_position({std::sin(f * 0.05f) * 8, 0, 3});
            engine.pitch = 1.0f + 0.3f * std::sin(f * 0.02f);
            if (f % 40 == 7) engine.PlayOneShot(shot, 0.7f);
            if (f == 100) engine.set_time(0.5);
            r.Frame(kFrame);
        }
        return cap.samples;
    };
    const std::vector<float> first = render(), second = render();
    ASSERT_EQ(first.size(), 240u * kFrameSamples * 2);
    EXPECT_TRUE(first == second);
}

TEST(AudioServiceSilent, WithNoDeviceTheGameRunsSilentAndSaysSoOnce) {
    Runtime rt;
    AudioService& audio = AudioService::Of(rt);
    // Capture surrounds Open alone, so the line count below holds nothing from other calls.
    testing::internal::CaptureStderr();
    const AudioOutput got = audio.Open({.output = AudioOutput::Device, .deviceName = "kestrel-test-no-such-device"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, AudioOutput::Silent);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(said.rfind("audio: ", 0), 0u) << said;

    // Sources keep their state and their positions move on as if heard.
    GameObject& o = rt.CreateObject("music");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.set_clip(AudioClip::FromGenerator("levels", std::make_unique<LevelStream>(std::vector<float>{0.1f, 0.2f})));
    s.loop = true;
    s.Play();
    s.PlayOneShot(LevelClip("blip", {0.2f}, 0.1));
    rt.RunFrames(150, kFrame);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 1e-9) << "2.5 s into a 2 s loop";
    EXPECT_EQ(s.playingOneShots(), 0);
    // No sample was rendered, yet the clock below moved on by the full 150 frames.
    EXPECT_EQ(audio.renderedFrames(), 0);
    EXPECT_EQ(audio.frames(), 150 * kFrameSamples);

    // A sink that wants the mix starts the rendering, where the positions stand.
    CaptureSink& cap = audio.AddSink(std::make_unique<CaptureSink>());
    EXPECT_EQ(audio.output(), AudioOutput::Loopback);
    rt.RunFrames(3, kFrame);
    // The loop stands at about 0.55 s here, within the first level of 0.1.
    EXPECT_NEAR(cap.Peak(0, cap.frames() - 800, cap.frames()), 0.1f, 0.002f);
}

TEST(AudioServiceDevice, TheSpeakersPlayTheSameMixTheSinksGet) {
    Runtime rt;
    AudioService& audio = AudioService::Of(rt);
    ASSERT_EQ(audio.Open({.output = AudioOutput::Device}), AudioOutput::Device) << "the null device stands in";
    CaptureSink& cap = audio.AddSink(std::make_unique<CaptureSink>());
    EXPECT_EQ(audio.output(), AudioOutput::Device);
    AudioSource& s = rt.CreateObject("tone").AddComponent<AudioSource>();
    s.set_clip(SineClip("tone", 440, 0.5f, 1.0));
    s.loop = true;
    s.Play();
    // Two seconds of sound are made as fast as the machine can, which is what puts pressure on the
    // queue limit checked below.
    rt.RunFrames(120, kFrame);  // far faster than the device plays: the queue must not grow without end
    EXPECT_EQ(cap.frames(), 120 * kFrameSamples);
    EXPECT_NEAR(cap.Peak(0, 0, cap.frames()), 0.5f, 0.01f);
    EXPECT_LE(audio.deviceQueuedSeconds(), 1.0);
    // Open returns the output actually in use, which need not be the one asked for.
    EXPECT_EQ(audio.Open({.output = AudioOutput::Silent}), AudioOutput::Loopback) << "the sink still wants the mix";
}

}  // namespace
}  // namespace Kestrel::Engine
