// The music player on a real source in a loopback mix: the loops of a track read on the source's
// own play position and heard in what it renders, restarts and stops, the random in-game pick, and
// the one-instance rule of both players.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/base/random.h"
#include "platform/runtime/game_object.h"
#include "presentation/background_music.h"
#include "sound_capture.h"

namespace Kestrel {
namespace {

using namespace PresentationTesting;

// The tests allow 1.5 of these frames (25 ms) when comparing play positions, since a position is
// read once per frame and can be up to a frame late.
constexpr float kFrame = 1.0f / 60.0f;

struct MusicScene {
    Engine::Runtime rt;
    // Declared after `rt` because its initialiser uses the runtime; members are initialised in the
    // order they are declared.
    Capture& capture = RenderInto(rt);
    Engine::AudioSource* source = nullptr;
    BackgroundMusic* music = nullptr;

    MusicScene() {
        rt.printErrors = false;
        rt.CreateObject("Ear").AddComponent<Engine::AudioListener>();
        Engine::GameObject& o = rt.CreateObject("Music");
        source = &o.AddComponent<Engine::AudioSource>();
        music = &o.AddComponent<BackgroundMusic>();
        // A frame of zero length gets the components going while the clock stays at 0, so the
        // times measured later start from Play.
        rt.Frame(0.0f);
    }
    // Rounds to the nearest whole frame, so 2.5 s is 150 frames and a product just under a whole
    // number does not lose one.
    void Run(double seconds) { rt.RunFrames(static_cast<int>(std::lround(seconds * 60)), kFrame); }
    // The position heard in the frame just rendered (the stream's level is position / 100).
    double HeardPosition() const { return capture.Left(capture.frames() - 1) * 100.0; }
};

// `from` is the mark at which a section ends and `to` the place play goes back to: 60 and 12 mean
// that passing 60 s jumps to 12 s. A whole loop uses neither.
LoopedBGM Track(double seconds, bool wholeLoop, float from, float to) {
    return {PositionClip("track", seconds), wholeLoop, from, to};
}

TEST(BackgroundMusic, TheSectionLoopPlaysTheIntroOnceThenRepeatsTwelveToSixtySeconds) {
    MusicScene s;
    // The clip runs a second beyond the mark, so a missed jump shows as a position past 60 s
    // before the clip's own end could wrap it.
    s.music->Play(Track(61.0, false, 60, 12));
    std::vector<double> jumps;  // play positions at which the track jumped back
    double previous = 0, lowestAfterJump = 1e9;
    for (int frame = 0; frame < 60 * 130; ++frame) {
        s.rt.Frame(kFrame);
        const double t = s.source->time();
        ASSERT_LE(t, 60.0 + 1.5 * kFrame) << "the jump comes within a frame of the mark";
        // A position lower than the last one is the sign of a jump. `previous` is then the last
        // position read before it.
        if (t < previous) {
            jumps.push_back(previous);
            EXPECT_NEAR(t, 12.0, 1.5 * kFrame);
            EXPECT_NEAR(s.HeardPosition(), t, 0.1) << "what is heard follows the jump";
        }
        // Runs after the jump has been recorded, so the landing position itself is included in the
        // minimum.
        if (!jumps.empty()) lowestAfterJump = std::min(lowestAfterJump, t);
        previous = t;
    }
    // 0..60 once, then 12..60 (48 s) again: jumps at 60 s and 108 s of the run.
    ASSERT_EQ(jumps.size(), 2u);
    // Each jump must follow a frame that had already read past the mark, so the end of the section
    // is not cut short.
    for (double at : jumps) EXPECT_GT(at, 60.0);
    EXPECT_GE(lowestAfterJump, 12.0 - 1e-6) << "the intro is not heard again";
    EXPECT_TRUE(s.source->loop && s.source->isPlaying());
}

TEST(BackgroundMusic, AWholeLoopOrAMarkBeyondTheClipWrapsAtTheClipsEnd) {
    struct Case {
        const char* what;
        LoopedBGM (*track)();
    };
    // The first case's marks lie inside the clip: if they were obeyed, play would circle between
    // 0.5 s and 1 s and never reach the 2.5 s checked below.
    const Case cases[] = {
        {"wholeLoop ignores its marks", [] { return Track(3.0, true, 1, 0.5f); }},
        {"a mark past the end is never passed", [] { return Track(3.0, false, 10, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicScene s;
        s.music->Play(c.track());
        s.Run(2.5);
        EXPECT_NEAR(s.source->time(), 2.5, 1.5 * kFrame);
        // 3.5 s of play in a 3 s clip leaves 0.5 s. In the second case a jump to its `to` mark
        // would read about 1.5 s instead.
        s.Run(1.0);
        EXPECT_NEAR(s.source->time(), 0.5, 1.5 * kFrame) << "wrapped from 3 s to 0";
        EXPECT_NEAR(s.HeardPosition(), 0.5, 0.05);
    }
}

TEST(BackgroundMusic, PlayingTheTrackAgainRestartsItAndStopSilencesIt) {
    MusicScene s;
    s.music->titleBGM = Track(30.0, true, 0, 0);
    s.music->PlayTitleBGM();
    s.Run(2.0);
    ASSERT_NEAR(s.source->time(), 2.0, 1.5 * kFrame);
    // Called while the same track is playing; if the call were ignored, the position half a second
    // later would be 2.5 s.
    s.music->PlayTitleBGM();
    EXPECT_EQ(s.music->currentTrack(), BackgroundMusic::Track::Title);
    s.Run(0.5);
    EXPECT_NEAR(s.source->time(), 0.5, 1.5 * kFrame) << "from 0 again";
    EXPECT_NEAR(s.HeardPosition(), 0.5, 0.05);

    s.music->Stop();
    EXPECT_FALSE(s.music->currentClip().has_value());
    EXPECT_EQ(s.music->currentTrack(), BackgroundMusic::Track::None);
    EXPECT_FALSE(s.source->isPlaying());
    EXPECT_EQ(s.source->time(), 0.0);
    s.Run(0.1);  // the stop fades within its block
    // Taken after the fade, so the peak below covers only samples that must be exactly zero.
    const std::int64_t from = s.capture.frames();
    s.Run(0.5);
    EXPECT_EQ(s.capture.Peak(from, s.capture.frames()), 0.0f);
}

TEST(BackgroundMusic, TheInGameTrackIsDrawnFromTheGameStreamAndOneTrackIsAlwaysIt) {
    for (int count : {3, 1}) {
        SCOPED_TRACE(count);
        MusicScene s;
        for (int i = 0; i < count; ++i) s.music->mainGameBGM.push_back(Track(5.0, true, 0, 0));
        s.rt.random().Seed(42);
        // A second generator with the same seed predicts each pick. It stays in step only while
        // the player makes the same single draw per session, even when there is just one track to
        // choose.
        Engine::Random expected(42);
        for (int session = 0; session < 12; ++session) {
            s.music->PlayMainGameBGM();
            const auto index = static_cast<std::size_t>(expected.RangeInclusive(0, count - 1));
            ASSERT_TRUE(s.music->currentClip());
            EXPECT_EQ(s.music->currentClip()->clip, s.music->mainGameBGM[index].clip);
            EXPECT_EQ(s.source->clip(), s.music->mainGameBGM[index].clip);
            EXPECT_EQ(s.music->currentTrack(), BackgroundMusic::Track::MainGame);
        }
    }
    // With an empty list there is no index to draw, so the call must throw rather than leave the
    // music silent.
    MusicScene none;
    EXPECT_THROW(none.music->PlayMainGameBGM(), std::logic_error) << "the scene must give a track";
}

TEST(BackgroundMusic, EachPlayerHasOneLiveInstanceAtATime) {
    Engine::Runtime rt;
    Engine::GameObject& first = rt.CreateObject("first");
    BackgroundMusic& music = first.AddComponent<BackgroundMusic>();
    SoundEffects& effects = first.AddComponent<SoundEffects>();
    Engine::GameObject& second = rt.CreateObject("second");
    // The second object is refused while the first holds the place; the checks below show that the
    // holder is unchanged and that no refused component stays on the object.
    EXPECT_THROW(second.AddComponent<BackgroundMusic>(), std::exception);
    EXPECT_THROW(second.AddComponent<SoundEffects>(), std::exception);
    EXPECT_EQ(BackgroundMusic::global(), &music);
    EXPECT_EQ(SoundEffects::global(), &effects);
    EXPECT_EQ(second.GetComponent<BackgroundMusic>(), nullptr);

    rt.Destroy(first);
    // The check waits for a frame, so the old instance need not be gone the moment Destroy
    // returns.
    rt.Frame(kFrame);
    EXPECT_EQ(BackgroundMusic::global(), nullptr);
    BackgroundMusic& next = second.AddComponent<BackgroundMusic>();
    EXPECT_EQ(BackgroundMusic::global(), &next) << "a destroyed instance makes room";
    EXPECT_NO_THROW(second.AddComponent<SoundEffects>());
}

}  // namespace
}  // namespace Kestrel
