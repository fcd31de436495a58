// Sources as heard through the loopback mix: levels and placement, play position, one-shots,
// stopping without clicks.
#include <gtest/gtest.h>

#include "audio_scene.h"

namespace Kestrel::Engine {
namespace {

using AudioSourceTest = AudioScene;

// Measures the peak of each channel for a sine of 0.5 under different volumes and places. The
// sources are heard one at a time, so a peak belongs to a single case.
TEST_F(AudioSourceTest, LevelsComeOutAsTheClipVolumeAndPlaceSay) {
    struct Case {
        const char* what;
        int channels;
        bool spatial;
        Vec3 at;  // the listener is at the origin looking down +z
        float volume, left, right;
    };
    // Expected peaks are 0.5 times volume times distance gain. At 4 units the gain is 1/4, giving
    // 0.125, while 0.5 units gives the same 0.5 as 1 unit. A flat stereo clip has its right
    // channel made at half the left, hence 0.25.
    const Case cases[] = {
        {"flat mono plays in both channels at its level", 1, false, {}, 0.5f, 0.25f, 0.25f},
        {"flat stereo keeps its channels", 2, false, {}, 1.0f, 0.5f, 0.25f},
        {"positional on the right", 1, true, {1, 0, 0}, 1.0f, 0.0f, 0.5f},
        {"positional on the left", 1, true, {-1, 0, 0}, 1.0f, 0.5f, 0.0f},
        {"four times the distance is a quarter", 1, true, {4, 0, 0}, 1.0f, 0.0f, 0.125f},
        {"within minDistance is full level", 1, true, {0.5f, 0, 0}, 1.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource& s = AddSource(c.what, SineClip(c.what, 500, 0.5f, 1.0, c.channels), c.at);
        s.spatial = c.spatial;
        s.volume = c.volume;
        s.loop = true;
        s.Play();
        // Lets the start settle, so that the peak is taken from steady sound.
        Run(3);
        const std::int64_t from = Now();
        Run(6);
        EXPECT_NEAR(capture->Peak(0, from, Now()), c.left, 0.01f);
        EXPECT_NEAR(capture->Peak(1, from, Now()), c.right, 0.01f);
        // The source loops, so it would be heard in the next case if it stayed. The two frames
        // after this let it fade out.
        rt.Destroy(s.gameObject());
        Run(2);
    }
}

TEST_F(AudioSourceTest, TheEarTurnsWithItsObject) {
    AudioSource& s = AddSource("ahead", SineClip("tone", 500, 0.5f, 1.0), {0, 0, 5});
    s.spatial = true;
    s.loop = true;
    s.Play();
    ear->transform().set_rotation(AngleAxis(-90, Vec3::Up()));  // now facing -x: the tone is on the right
    Run(4);
    const std::int64_t from = Now();
    Run(4);
    // At 5 units the tone is quiet, about 0.1. The added 0.01 keeps the test from passing on
    // silence, where both peaks are 0.
    EXPECT_GT(capture->Peak(1, from, Now()), 5 * capture->Peak(0, from, Now()) + 0.01f);
}

TEST_F(AudioSourceTest, PlayPositionReadsAndSeeksOnBuffersAndStreams) {
    // Buffers and streams must give the same positions and levels. Both clips hold four levels of
    // one second each, so the level heard tells which second is playing.
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "stream" : "buffer");
        auto clip = streamed ? AudioClip::FromGenerator("levels", std::make_unique<LevelStream>(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}))
                             : LevelClip("levels", {0.1f, 0.2f, 0.3f, 0.4f}, 4.0);
        AudioSource& s = AddSource("player", clip);
        s.loop = true;
        s.Play();
        EXPECT_DOUBLE_EQ(s.time(), 0.0);
        Run(30);
        EXPECT_DOUBLE_EQ(s.time(), 0.5) << "30 frames of 1/60 s";
        s.set_time(2.5);
        // The new position reads back at once, before a frame has run.
        EXPECT_DOUBLE_EQ(s.time(), 2.5);
        // Three frames carry the sound past the jump from the old place, so that the peak below
        // comes from the new one alone.
        Run(3);
        EXPECT_NEAR(s.time(), 2.55, 1e-9);
        std::int64_t from = Now();
        Run(6);
        EXPECT_NEAR(capture->Peak(0, from, Now()), 0.3f, 0.005f) << "heard from its third second";
        s.set_time(3.9);
        Run(12);  // 0.2 s: past the end, round to the start
        // 3.9 s plus 0.2 s is 4.1 s, which wraps to 0.1 s in a loop of 4 s.
        EXPECT_NEAR(s.time(), 0.1, 1e-6);
        from = Now();
        Run(6);
        EXPECT_NEAR(capture->Peak(0, from, Now()), 0.1f, 0.005f);
        rt.Destroy(s.gameObject());
        Run(2);
    }
}

TEST_F(AudioSourceTest, PitchSpeedsUpThePlayPositionAndTheNote) {
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "stream" : "buffer");
        auto clip = streamed ? AudioClip::FromGenerator("sine", std::make_unique<SineStream>(300.0f, 0.5f, 3.0))
                             : SineClip("sine", 300, 0.5f, 3.0);
        AudioSource& s = AddSource("fast", clip);
        s.pitch = 2;
        s.Play();
        Run(30);
        // Half a second of frames at pitch 2 covers a full second of the clip.
        EXPECT_NEAR(s.time(), 1.0, 1e-3);
        const std::int64_t from = Now();
        // 12 frames are 9600 samples, exactly 120 periods of 600 Hz and 60 of 300 Hz, so neither
        // tone leaks into the other's measurement. The clip moves from 1.0 s to 1.4 s and stays
        // clear of its end.
        Run(12);
        EXPECT_NEAR(Magnitude(*capture, 0, from, Now(), 600), 0.5, 0.02) << "an octave up";
        EXPECT_LT(Magnitude(*capture, 0, from, Now(), 300), 0.01);
        rt.Destroy(s.gameObject());
        Run(2);
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOnFromIt) {
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "stream" : "buffer");
        const std::vector<float> levels{0.1f, 0.3f};
        auto clip = streamed ? AudioClip::FromGenerator("levels", std::make_unique<LevelStream>(levels)) : LevelClip("levels", levels, 2.0);
        AudioSource& s = AddSource("paused", clip);
        // This one-shot lasts longer than the 96 frames, or 1.6 s, of one pass, so it is there to
        // be heard both during the pause and after it.
        s.PlayOneShot(LevelClip("under", {0.05f}, 3.0));
        s.Play();
        Run(54);  // 0.9 s
        s.Pause();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_TRUE(s.isPaused());
        Run(30);
        EXPECT_NEAR(s.time(), 0.9, 1e-9);
        // Had the pause failed, the clip's 0.1 or 0.3 would be added to this level.
        EXPECT_NEAR(capture->Peak(0, Now() - 800, Now()), 0.05f, 0.002f) << "only the one-shot plays on";
        s.UnPause();
        Run(12);  // 0.2 s: into the second second
        EXPECT_NEAR(s.time(), 1.1, 1e-9);
        // The clip is in its second level, so 0.3 plus the one-shot's 0.05 gives 0.35. Position
        // and sound are both checked, since either could go wrong alone.
        EXPECT_NEAR(capture->Peak(0, Now() - 800, Now()), 0.35f, 0.002f);
        rt.Destroy(s.gameObject());
        Run(2);
    }
}

TEST_F(AudioSourceTest, AClipThatDoesNotLoopEndsAndStartsOverFromWhereTimeWasSet) {
    AudioSource& s = AddSource("once", LevelClip("half", {0.5f}, 0.5));
    s.set_time(0.25);
    EXPECT_DOUBLE_EQ(s.time(), 0.25) << "set while stopped: where Play starts";
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // 14 frames are 0.233 s, just short of the 0.25 s that remain. The next two bring it to 0.267
    // s, past the end, so the end is pinned down to within two frames.
    Run(14);
    EXPECT_TRUE(s.isPlaying());
    Run(2);
    EXPECT_FALSE(s.isPlaying());
    // After ending by itself the position is back at 0, not at the 0.25 it was started from.
    EXPECT_EQ(s.time(), 0.0);
    const std::int64_t from = Now();
    Run(3);
    EXPECT_EQ(capture->Peak(0, from, Now()), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndEachOther) {
    // 0.2 s is 12 frames. The first knock starts one frame before the other two, and all three
    // sound together in the frame measured below.
    auto knock = LevelClip("knock", {0.1f}, 0.2);
    AudioSource& s = AddSource("ui", LevelClip("bed", {0.2f}, 1.0));
    s.loop = true;
    s.Play();
    s.PlayOneShot(knock);
    Run(1);
    s.PlayOneShot(knock, 0.5f);
    s.PlayOneShot(knock);
    // Counted as soon as they are asked for: the last two have not been through a frame yet.
    EXPECT_EQ(s.playingOneShots(), 3);
    Run(2);
    std::int64_t from = Now();
    Run(1);
    EXPECT_NEAR(capture->Peak(0, from, Now()), 0.2f + 0.1f + 0.05f + 0.1f, 0.005f);
    // This makes 16 frames in all, and the last knocks end after 13.
    Run(12);
    EXPECT_EQ(s.playingOneShots(), 0);
    EXPECT_TRUE(s.isPlaying());
    from = Now();
    Run(2);
    EXPECT_NEAR(capture->Peak(0, from, Now()), 0.2f, 0.005f) << "the clip played on under them";
}

TEST_F(AudioSourceTest, StoppingFadesInsteadOfClicking) {
    // A full-scale low tone: stopped on a peak, a cut would jump by 0.9 in one sample.
    AudioSource& s = AddSource("tone", SineClip("low", 100, 0.9f, 1.0));
    s.loop = true;
    auto& stream = AddSource("stream", AudioClip::FromGenerator("dc", std::make_unique<LevelStream>(std::vector<float>{0.9f})));
    stream.loop = true;
    // One after the other: the first source is silent before the second starts, so each
    // measurement hears a single source.
    for (auto* src : {&s, &stream}) {
        src->Play();
        Run(5);
        const std::int64_t from = Now();
        // The steepest step of the sound itself, about 0.012 for the sine and 0 for the constant
        // stream. The floor of 0.01 used below gives the stream's fade room to move at all.
        const float tone = capture->MaxStep(0, from - 800, from);
        src->Stop();
        EXPECT_FALSE(src->isPlaying());
        Run(3);
        EXPECT_LT(capture->MaxStep(0, from, Now()), std::max(tone, 0.01f) + 0.005f);
        EXPECT_EQ(capture->Peak(0, Now() - 800, Now()), 0.0f);
        // A voice that is still fading after its source has stopped is counted here, so 0 means
        // that the fade has finished.
        EXPECT_EQ(audio->fadingVoices(), 0) << "the faded voices went back to the pool";
    }
}

TEST_F(AudioSourceTest, ALoopTurnedDownToNothingAndUpAgainFadesBothWaysAndKeepsItsPlace) {
    // A silent voice lets go of the library's source; it must come back where it would have been,
    // as a gain rising from 0 would, even at the very start of its loop. A DC level makes any
    // step plain.
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "stream" : "buffer");
        auto stream = std::make_unique<LevelStream>(std::vector<float>{0.5f, 0.25f});
        // Taken before the pointer is moved into the clip. The generator stays at the same
        // address, so its call count can still be read while the clip lives. In the buffer pass
        // the stream is never played and the count stays 0.
        const LevelStream& made = *stream;
        auto clip = streamed ? AudioClip::FromGenerator("levels", std::move(stream)) : LevelClip("levels", {0.5f, 0.25f}, 2.0);
        AudioSource& s = AddSource("loop", clip);
        s.loop = true;
        s.Play();
        Run(6);
        s.volume = 0;
        std::int64_t from = Now();
        Run(2);  // its fade
        // Read only after the fade, because the stream is still needed while the sound dies away.
        const int calls = made.calls;
        // 6 + 2 + 112 frames are 120, exactly the 2 s of the loop, so the volume comes back at
        // position 0.
        Run(112);  // silent up to the loop's end: it comes back at its first frame
        EXPECT_EQ(made.calls, calls) << "nothing made while nobody hears it";
        // Less than 0.005 a sample means that the 0.5 took more than a hundred samples to go.
        // Starting at from - 1 includes the seam, where a cut would show.
        EXPECT_LT(capture->MaxStep(0, from - 1, Now()), 0.5f / 100) << "faded out";
        EXPECT_EQ(capture->Peak(0, Now() - 800, Now()), 0.0f);
        s.volume = 1;
        from = Now();
        Run(3);
        EXPECT_LT(capture->MaxStep(0, from - 1, Now()), 0.5f / 100) << "faded in";
        EXPECT_NEAR(capture->Left(Now() - 1), 0.5f, 0.002f);
        EXPECT_NEAR(s.time(), 3.0 / 60, 1e-6) << "the place moved on while silent";
        rt.Destroy(s.gameObject());
        Run(3);
    }
}

TEST_F(AudioSourceTest, JumpsCrossFadeFromTheOldPlaceToTheNew) {
    const std::vector<float> levels{-0.4f, 0.0f, 0.0f, 0.5f};
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "stream" : "buffer");
        auto clip = streamed ? AudioClip::FromGenerator("levels", std::make_unique<LevelStream>(levels)) : LevelClip("levels", levels, 4.0);
        AudioSource& s = AddSource("music", clip);
        s.loop = true;
        s.Play();
        Run(10);
        const std::int64_t from = Now();
        // 10 frames in, the clip is still in its first level, and 3.2 s lies in its fourth. The
        // jump of 0.9 skips the zero levels between them, so a hard cut could not be missed.
        s.set_time(3.2);  // from -0.4 to 0.5 in one go
        Run(3);
        EXPECT_NEAR(capture->Left(Now() - 1), 0.5f, 0.002f);
        EXPECT_LT(capture->MaxStep(0, from - 1, Now()), 0.9f / 100) << "spread over more than a hundred samples";
        rt.Destroy(s.gameObject());
        Run(3);
    }
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingTheObjectStopsIt) {
    AudioSource& a = AddSource("a", LevelClip("a", {0.3f}, 1.0));
    AudioSource& b = AddSource("b", LevelClip("b", {0.3f}, 1.0));
    // Each object has both a looping clip and a one-shot of 1 s, neither of which would end by
    // itself in the few frames run here.
    for (auto* s : {&a, &b}) {
        s->loop = true;
        s->Play();
        s->PlayOneShot(LevelClip("shot", {0.1f}, 1.0));
    }
    Run(2);
    a.gameObject().SetActive(false);
    // b belongs to the destroyed object and must not be used from here on. Its silence is judged
    // from the mix and the count of active sources.
    rt.Destroy(b.gameObject());
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(a.playingOneShots(), 0);
    a.Play();
    EXPECT_FALSE(a.isPlaying()) << "an inactive source does not start";
    Run(3);
    EXPECT_EQ(capture->Peak(0, Now() - 800, Now()), 0.0f);
    // Neither the destroyed source nor the refused Play leaves an entry behind.
    EXPECT_EQ(audio->activeSources(), 0);
}

}  // namespace
}  // namespace Kestrel::Engine
