// The music made in code: the track list and its loop marks, each track's level, bands and
// tempo, exact seeking, and the loop jump.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "content/sound/arranger.h"
#include "content/sound/music_generator.h"
#include "content/sound/sound_library.h"
#include "sound_checks.h"

namespace Kestrel::Content::Sound {
namespace {

using namespace SoundTest;

// Four beats of 60 / bpm seconds each, so a bar at 120 bpm lasts 2 s. The bar-line checks thus
// take every track to be in 4/4.
double BarSeconds(const MusicTrack& t) { return 240.0 / t.bpm; }
// Rounds to the nearest frame. Truncating could land one frame early when a time such as 0.1 s has
// no exact binary form.
std::int64_t Frame(double seconds) { return std::llround(seconds * kRate); }

// Every track rendered once, whole, in 1024-frame calls as a streaming source asks for them.
const std::vector<float>& Rendered(std::size_t track) {
    // Filled on first use and kept for the rest of the run. The outer vector never changes size,
    // so the references handed out stay valid; an empty entry means not rendered yet. Samples are
    // interleaved stereo, so frame f begins at sample 2f.
    static std::vector<std::vector<float>> cache(MusicTracks().size());
    if (cache[track].empty()) {
        auto g = MusicTracks()[track].makeGenerator();
        cache[track] = Render(*g, 0, g->lengthFrames(), 1024);
    }
    return cache[track];
}

TEST(SoundMusic, TitleThenThreeDifferentGameTracksThenResultEachAMinuteBeforeBarAlignedMarks) {
    const auto& tracks = MusicTracks();
    ASSERT_GE(tracks.size(), 5u);
    EXPECT_EQ(tracks.front().role, MusicRole::Title);
    EXPECT_EQ(tracks.back().role, MusicRole::Result);
    // Compares addresses: the accessors must return the library's own entries, not equal copies.
    EXPECT_EQ(&TitleTrack(), &tracks.front());
    EXPECT_EQ(&ResultTrack(), &tracks.back());
    ASSERT_GE(GameTracks().size(), 3u);
    // Sets drop duplicates, so a repeated key or tempo leaves fewer entries than there are tracks.
    std::set<std::string> keys;
    std::set<float> tempos;
    for (const MusicTrack* t : GameTracks()) {
        EXPECT_GE(t->bpm, 120.0f) << t->name;
        EXPECT_LE(t->bpm, 150.0f) << t->name;
        keys.insert(t->key);
        tempos.insert(t->bpm);
    }
    EXPECT_EQ(keys.size(), GameTracks().size()) << "each game track in its own key";
    EXPECT_EQ(tempos.size(), GameTracks().size()) << "each game track at its own tempo";
    // Only the first game track is compared with the title here.
    EXPECT_LT(TitleTrack().bpm, GameTracks().front()->bpm) << "the title is the calmer theme";

    for (const MusicTrack& t : tracks) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(t.wholeLoop);
        EXPECT_GE(t.returnFromTime, 60.0f) << "a minute of music before the first jump";
        EXPECT_GT(t.returnToTime, 0.0f);
        EXPECT_LT(t.returnToTime, t.returnFromTime);
        EXPECT_GE(t.returnFromTime - t.returnToTime, 55.0f) << "the section that repeats is most of the track";
        EXPECT_LT(t.returnFromTime, t.lengthSeconds) << "the clip rings on past the jump";
        for (float mark : {t.returnToTime, t.returnFromTime}) {
            // For example, a mark at 64 s in a 120 bpm track is 64 / 2 = 32 bars. The small
            // tolerance below only absorbs float rounding.
            const double bars = mark / BarSeconds(t);
            EXPECT_NEAR(bars, std::round(bars), 1e-4) << "mark " << mark << " s is not on a bar line";
        }
        auto g = t.makeGenerator();
        EXPECT_EQ(g->channels(), 2);
        EXPECT_EQ(g->sampleRate(), Engine::kAudioSampleRate);
        // The length the generator reports and the length the library lists must agree to the
        // frame, since other tests turn listed times into offsets in the rendered samples.
        EXPECT_EQ(g->lengthFrames(), Frame(t.lengthSeconds));
    }
}

TEST(SoundMusic, AGeneratorRendersNothingUntilPlayedAndThenOnlyWhatIsAboutToSound) {
    auto made = TitleTrack().makeGenerator();
    // The counters for rendered notes belong to the concrete generator, hence the cast. The
    // pointer borrows; the object stays owned by the line above.
    auto* g = dynamic_cast<MusicGenerator*>(made.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->renderedNotes(), 0);
    EXPECT_EQ(g->noteBytes(), 0u);
    std::vector<float> out(2 * 1024);
    g->Render(0, 1024, out.data());
    EXPECT_GT(g->renderedNotes(), 0);
    EXPECT_LT(g->renderedNotes(), static_cast<int>(g->score().keys.size()) / 2) << "the first call renders the first bars' notes only";
    // Starts again at frame 0, whose notes already exist. The count below still equals the number
    // of keys, so a note that is needed again is reused and not counted twice.
    Render(*g, 0, g->lengthFrames(), 4096);
    EXPECT_EQ(g->renderedNotes(), static_cast<int>(g->score().keys.size()));
    // 4u << 20 is 4,194,304 bytes, measured once every note of the track has been rendered.
    EXPECT_LE(g->noteBytes(), 4u << 20) << "a track's notes should stay within a few MiB";
}

TEST(SoundMusic, EveryTrackIsCleanAtAMusicLevelWithBassDrumsAndItsTempo) {
    for (std::size_t i = 0; i < MusicTracks().size(); ++i) {
        const MusicTrack& t = MusicTracks()[i];
        SCOPED_TRACE(t.name);
        const std::vector<float>& st = Rendered(i);
        // Levels over the section that repeats, which is what a player hears most.
        const auto from = static_cast<std::size_t>(Frame(t.returnToTime)) * 2;
        // Times two turns frames into interleaved samples and keeps the cut on a left sample,
        // which the stride-2 checks and the mono mix depend on.
        const auto to = static_cast<std::size_t>(Frame(t.returnFromTime)) * 2;
        const std::vector<float> body(st.begin() + static_cast<std::ptrdiff_t>(from), st.begin() + static_cast<std::ptrdiff_t>(to));
        // The peak covers the whole render, intro and tail included, while the loudness below
        // covers only the repeated section. -1 dBFS is a sample value of about 0.891.
        EXPECT_LT(Db(Peak(st)), -1.0) << "peak at or above -1 dBFS";
        const double rms = Db(Rms(body));
        // The window from -18 to -14 dB is an RMS of about 0.126 to 0.200.
        EXPECT_GE(rms, -18.0);
        EXPECT_LE(rms, -14.0);
        // Each channel is averaged alone, because opposite offsets on left and right would cancel
        // in a mono mix.
        EXPECT_LT(std::fabs(Mean(st, 0, st.size(), 2)), 1e-3) << "DC on the left";
        EXPECT_LT(std::fabs(Mean(st, 1, st.size(), 2)), 1e-3) << "DC on the right";

        const std::vector<float> mono = Mono(body, 2);
        // Reference for the ratios below, which makes them independent of how loud the track is.
        const double all = Rms(mono);
        // Low-passed at 150 Hz, the music must keep more than about 0.316 of the full RMS.
        EXPECT_GT(Db(Rms(Band(mono, 150.0, false)) / all), -10.0) << "a bass line and a kick";
        EXPECT_GT(Db(Rms(Band(mono, 6000.0, true)) / all), -32.0) << "hats and cymbals";
        // Left and right differ: pads, echoes and hats spread across the field.
        double side = 0.0;
        // Sums the squared left-right differences. Identical channels give 0, which Db() floors at
        // -240 dB, so a mono track fails clearly.
        for (std::size_t k = 0; k < body.size(); k += 2) side += std::pow(body[k] - body[k + 1], 2.0);
        EXPECT_GT(Db(std::sqrt(side / static_cast<double>(body.size() / 2)) / all), -24.0) << "no stereo image";

        // The drums keep to the 8th-note grid of the track's tempo, and not to grids 7 % off it.
        const std::vector<double> onsets = Onsets(mono);
        EXPECT_GT(PulseContrast(onsets, t.bpm), 3.0) << "no pulse at " << t.bpm << " bpm";
        // For a 120 bpm track these are 111.6 and 128.4 bpm. Over the eight 8th notes compared,
        // such a grid drifts more than half an 8th away from the beats, so a real pulse falls off
        // it.
        for (double off : {0.93, 1.07}) EXPECT_LT(PulseContrast(onsets, t.bpm * off), 1.5) << "a pulse at " << t.bpm * off << " bpm too";
    }
}

TEST(SoundMusic, ChunkedSeekedAndRepeatedRendersAreTheSameSamples) {
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        const MusicTrack& t = MusicTracks()[i];
        SCOPED_TRACE(t.name);
        const std::vector<float>& whole = Rendered(i);
        // 10.3 s past the landing mark, a point chosen off the round seconds.
        const std::int64_t mid = Frame(t.returnToTime + 10.3);
        struct Case {
            const char* what;
            std::int64_t first;
            std::int64_t count;
            int chunk;
        };
        // Seeks land on odd and even frames, inside held notes and half-rate pads, and right at
        // the loop marks; chunks are odd sizes so calls end mid-note.
        const Case cases[] = {
            {"whole, one call", 0, Frame(3.0), static_cast<int>(Frame(3.0))},
            {"odd chunks", 0, Frame(6.0), 777},
            {"seek into the middle", mid, Frame(2.0), 1000},
            {"seek to an odd frame", mid + 1, Frame(1.0), 333},
            {"seek to the jump's landing", Frame(t.returnToTime), Frame(1.0), 4096},
            {"seek to just before the jump", Frame(t.returnFromTime) - 5000, 5000 + Frame(0.5), 2048},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A fresh generator for each case, so its very first call is the seek and no earlier
            // rendering can help it.
            auto g = t.makeGenerator();
            const std::vector<float> part = Render(*g, c.first, c.count, c.chunk);
            const auto offset = static_cast<std::ptrdiff_t>(c.first * 2);
            // Sample-exact, with no tolerance. std::equal reads as many samples from the whole
            // render as the part holds, so every case must end inside the track; the last one
            // needs half a second of sound after the jump mark.
            ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + offset));
        }
        // A generator that has played elsewhere and seeks back renders the same.
        auto g = t.makeGenerator();
        // Leaves the generator with notes and a position from another place before it is asked for
        // the middle.
        Render(*g, Frame(40.0), Frame(1.0), 1024);
        const std::vector<float> again = Render(*g, mid, Frame(1.0), 1024);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin() + static_cast<std::ptrdiff_t>(mid * 2)));
    }
}

// The player jumps from returnFromTime back to returnToTime. The bars before the two marks are
// the same music, so what leads up to returnFromTime is what leads up to returnToTime, and the
// jump lands in music that continues it: no step, no change of level.
TEST(SoundMusic, TheLoopJumpLandsWhereTheMusicLeftOff) {
    for (std::size_t i = 0; i < MusicTracks().size(); ++i) {
        const MusicTrack& t = MusicTracks()[i];
        SCOPED_TRACE(t.name);
        const std::vector<float> mono = Mono(Rendered(i), 2);
        // The audio is mono here, so frame numbers index it directly, without the factor of two
        // used on stereo.
        const auto from = static_cast<std::size_t>(Frame(t.returnFromTime));
        const auto to = static_cast<std::size_t>(Frame(t.returnToTime));
        const std::size_t lead = static_cast<std::size_t>(Frame(0.1));
        double diff = 0.0;
        // Counts back from k = 1, so the frames at the marks themselves are left out: the player
        // never reaches the one at returnFromTime.
        for (std::size_t k = 1; k <= lead; ++k) diff += std::pow(mono[from - k] - mono[to - k], 2.0);
        const double before = Rms(mono, from - lead, from);
        // -20 dB lets the difference reach a tenth of the level before the jump. The 1e-9 floor
        // prevents a division by zero if that stretch is silent.
        EXPECT_LT(Db(std::sqrt(diff / static_cast<double>(lead)) / std::max(before, 1e-9)), -20.0)
            << "the last 100 ms before the two marks differ";
        // The step across the jump is no larger than the steps the music takes around the
        // landing point when it plays straight through.
        const double jump = std::fabs(mono[to] - mono[from - 1]);
        double around = 0.0;
        // Finds the largest single step among the 960 from 480 frames before the landing to 480
        // after it.
        for (std::size_t k = to - 480; k < to + 480; ++k) around = std::max(around, static_cast<double>(std::fabs(mono[k + 1] - mono[k])));
        // The last frame heard before the jump is from - 1 and the next is to. The added 1e-4
        // leaves some room where the music is so quiet that the steps around are almost zero.
        EXPECT_LE(jump, 1.5 * around + 1e-4);
    }
}

TEST(SoundMusic, FramesOutsideTheTrackRenderAsSilence) {
    const std::vector<float>& whole = Rendered(1);
    auto g = MusicTracks()[1].makeGenerator();
    const std::int64_t end = g->lengthFrames();
    // One call that straddles the end: 100 real frames, or 200 samples, followed by 200 frames
    // that must be zeros and not leftovers or a wrap to the start.
    const std::vector<float> tail = Render(*g, end - 100, 300, 300);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 200, whole.end() - 200));
    EXPECT_TRUE(std::all_of(tail.begin() + 200, tail.end(), [](float v) { return v == 0.0f; }));
    // The same at the front: frames -50 to -1 give 100 silent samples, then the track's first 50
    // frames follow unshifted.
    const std::vector<float> before = Render(*g, -50, 100, 100);
    EXPECT_TRUE(std::all_of(before.begin(), before.begin() + 100, [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::equal(before.begin() + 100, before.end(), whole.begin()));
}

// The notation the tracks are written in.
TEST(SoundMusic, ChordAndNoteNamesParseAndBadOnesSayWhich) {
    // Root and bass are semitones above C, so A is 9; intervals count from the root. The bass
    // differs from the root only after a slash, as in C/G with root 0 and bass 7.
    struct ChordCase {
        const char* name;
        int root, bass;
        std::vector<int> intervals;
    };
    const ChordCase chords[] = {
        {"C", 0, 0, {0, 4, 7}},         {"Am", 9, 9, {0, 3, 7}},       {"F#m7", 6, 6, {0, 3, 7, 10}},
        {"Bb", 10, 10, {0, 4, 7}},      {"C/G", 0, 7, {0, 4, 7}},      {"Esus4", 4, 4, {0, 5, 7}},
        {"Dm7", 2, 2, {0, 3, 7, 10}},   {"G5", 7, 7, {0, 7}},
    };
    for (const ChordCase& c : chords) {
        const Chord parsed = ParseChord(c.name);
        EXPECT_EQ(parsed.root, c.root) << c.name;
        EXPECT_EQ(parsed.bass, c.bass) << c.name;
        EXPECT_EQ(parsed.intervals, c.intervals) << c.name;
    }
    // The number is 12 * (octave + 1) plus the semitone, so A4 is 60 + 9 = 69. The octave belongs
    // to the letter before the accidental applies: B#3 is 59 + 1 = 60 and Cb4 is 60 - 1 = 59. In
    // C-1 the minus is part of the octave.
    const std::pair<const char*, int> notes[] = {{"C4", 60}, {"A4", 69}, {"Bb3", 58}, {"B#3", 60}, {"Cb4", 59}, {"G#5", 80}, {"C-1", 0}};
    for (const auto& [name, midi] : notes) EXPECT_EQ(ParseNote(name), midi) << name;
    for (const char* bad : {"H", "Cx", "Amaj9", "C/H", ""}) EXPECT_THROW(ParseChord(bad), std::invalid_argument) << bad;
    // C and C# are fine as chords but fail as notes, because a note needs its octave.
    for (const char* bad : {"C", "H4", "C#", "Cq4", ""}) EXPECT_THROW(ParseNote(bad), std::invalid_argument) << bad;

    Arranger a(120.0, 1);
    const Instrument lead = a.Add(Patch{}, 0.0f, 0.0f);
    EXPECT_THROW(a.Melody(lead, 0, "C5"), std::invalid_argument) << "a note without its length";
    EXPECT_THROW(a.Melody(lead, 0, "C5:0"), std::invalid_argument);
    // Has to run before the Chords() call below, as the case depends on no chord having been
    // written yet.
    EXPECT_THROW(a.Bass(lead, 0, "R...", 40), std::logic_error) << "a bass line with no chord written";
    a.Chords(0, "Am");
    EXPECT_THROW(a.Hits(lead, 0, "x.q."), std::invalid_argument);
    // The lengths add up, 4 + 4 + 8 = 16, and the rest takes its time like a note. Starting at 0,
    // the result is where the next phrase could begin.
    EXPECT_DOUBLE_EQ(a.Melody(lead, 0, "A4:4 r:4 C5:8"), 16.0);
}

}  // namespace
}  // namespace Kestrel::Content::Sound
