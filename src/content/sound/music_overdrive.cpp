// "Overdrive": the first in-game track. Driving synth-pop in A minor at 128 bpm: four to the
// floor, 8th-note bass, pumping chords and a saw lead with a dotted-8th echo.
//
//   bars  0-7   intro: pads and arpeggio, then kick and bass, a taste of the verse
//   bars  8-15  verse        Am F C G | Am F Dm E
//   bars 16-23  chorus       F G C Am | F G E E
//   bars 24-31  breakdown    F C Dm Am (no kick), then the build: F C G E
//   bars 32-39  verse, its second half climbing higher
//   bars 40-47  last chorus, the hook doubled an octave down
// Bars 7 and 47 are the same turnaround into the verse, so the loop from bar 48 back to bar 8
// lands exactly where the music would have gone.
#include "content/sound/arranger.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/music_tracks.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kIntroBars = 8;
constexpr int kLoopBars = 40;

constexpr const char* kVerse[] = {
    "r:2 E5:2 A5:2 B5:2 C6:3 B5:3 A5:2",
    "A5:4 G5:2 F5:2 E5:2 C5:4 r:2",
    "r:2 E5:2 G5:2 C6:2 B5:3 A5:3 G5:2",
    "G5:4 D5:2 B4:2 D5:6 r:2",
    "r:2 E5:2 A5:2 B5:2 C6:3 B5:3 A5:2",
    "A5:4 C6:2 A5:2 F5:4 G5:2 A5:2",
    "F5:3 E5:3 D5:2 F5:4 A5:4",
    "G#5:6 B5:2 E5:4 r:4",
};
// The second verse answers higher from its fifth bar.
constexpr const char* kVerseHigh[] = {
    "r:2 E5:2 A5:2 B5:2 C6:3 D6:3 E6:2",
    "E6:4 D6:2 C6:2 A5:4 G5:2 A5:2",
    "F5:3 A5:3 D6:2 C6:4 A5:4",
    "B5:6 G#5:2 B5:4 E6:4",
};
constexpr const char* kChorus[] = {
    "A5:3 A5:3 A5:2 C6:4 A5:4",
    "B5:3 B5:3 B5:2 D6:4 B5:4",
    "C6:3 C6:3 C6:2 E6:4 D6:2 C6:2",
    "B5:4 A5:8 r:4",
    "A5:3 A5:3 A5:2 C6:2 D6:2 E6:4",
    "D6:3 C6:3 B5:2 D6:4 G5:4",
    "B5:4 G#5:4 A5:2 B5:2 C6:4",
    "B5:8 G#5:4 r:4",
};
constexpr const char* kLastChorusEnd[] = {
    "B5:4 G#5:4 A5:2 B5:2 E6:4!",
    "r:16",
};
constexpr const char* kBreakdown[] = {
    "A5:6 G5:2 A5:4 C6:4",
    "G5:6 E5:2 G5:8",
    "F5:6 E5:2 F5:4 A5:4",
    "E5:12 r:4",
};

Score Compose() {
    Arranger a(128.0, 0x0D1u);
    const Instrument kick = a.Add(KickPatch(), 0.0f, 0.0f);
    const Instrument clap = a.Add(ClapPatch(), 2.0f, 0.0f);
    const Instrument snare = a.Add(SnarePatch(), -3.0f, 0.05f, true);
    const Instrument hat = a.Add(ClosedHatPatch(), -9.0f, 0.25f, true);
    const Instrument openHat = a.Add(OpenHatPatch(), -14.0f, -0.25f);
    const Instrument crash = a.Add(CrashPatch(), -9.0f, -0.3f);
    const Instrument tom = a.Add(TomPatch(), -3.0f, 0.0f);
    const Instrument riser = a.Add(RiserPatch(), -8.0f, 0.0f);
    const Instrument bass = a.Add(SynthBassPatch(), -4.0f, 0.0f);
    const Instrument pad = a.Add(WarmPadPatch(), -8.0f, 0.0f);
    const Instrument pump = a.Add(PulsePadPatch(), -10.0f, 0.0f);
    const Instrument pluck = a.Add(PluckPatch(), -9.0f, 0.3f);
    const Instrument lead = a.Add(SawLeadPatch(), 3.0f, -0.05f);
    const Echo echo{6.0, 0.35f, 2, 0.6f};

    a.Chords(0, "Am F C G  Am F C E");
    a.Chords(8, "Am F C G  Am F Dm E");
    a.Chords(16, "F G C Am  F G E E");
    a.Chords(24, "F C Dm Am  F C G E");
    a.Chords(32, "Am F C G  Am F Dm E");
    a.Chords(40, "F G C Am  F G E E");

    auto groove = [&](int bar, bool busy) {
        a.Hits(kick, bar, "x...x...x...x...");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "ogxgogxgogxgogxg");
        a.Hits(openHat, bar, busy ? "..x...x...x...x." : "..............x.");
    };
    // The last bar of a four-bar phrase: a snare pickup into the next.
    auto fill = [&](int bar) {
        a.Hits(kick, bar, "x...x...x...x...");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "ogxgogxgogxg....");
        a.Hits(snare, bar, "............goxX");
    };
    // The last bar of an eight-bar phrase: toms down to the next downbeat.
    auto bigFill = [&](int bar) {
        a.Hits(kick, bar, "x...x...x.......");
        a.Hits(clap, bar, "....x...........");
        a.Hits(hat, bar, "ogxgogxg........");
        a.Hits(snare, bar, "........x.x.....");
        a.Hits(tom, bar, "............x...", 55);
        a.Hits(tom, bar, "..............x.", 50);
        a.Hits(tom, bar, "...............x", 45);
    };
    // Bars 7 and 47: the turnaround into the verse. Everything stops by its last 8th, so what
    // rings over the bar line is the same whichever way the verse is reached.
    auto turnaround = [&](int bar) {
        a.Hits(kick, bar, "x...x...x...x...");
        a.Hits(snare, bar, "....x...xxx.xX..");
        a.Hits(hat, bar, "ogxgogxgogxg....");
        a.Bass(bass, bar, "R.r.R.r.R.r.R...", 40);
        a.Pad(pump, bar, "x.x.x.x.x.x.x...", 64);
    };
    auto crashAt = [&](int bar) { a.Note(crash, bar * 16.0, 4.0, 60, 0.9f); };
    auto melody = [&](const char* const* lines, int count, int bar) {
        for (int i = 0; i < count; ++i) a.Melody(lead, bar + i, lines[i], echo);
    };

    // Intro: the chords on a pad and an arpeggio, hats joining; then kick and bass.
    for (int b = 0; b < 7; ++b) {
        if (b < 4) a.Pad(pad, b, "x-------x-------", 64);
        a.Arp(pluck, b, "0123 4321 0123 4321", 57);
        if (b >= 2 && b < 4) a.Hits(hat, b, "g.o.g.o.g.o.g.o.");
    }
    a.Note(riser, 3 * 16.0, 16.0, 60, 0.8f);
    crashAt(4);
    for (int b = 4; b < 7; ++b) {
        a.Hits(kick, b, "x...x...x...x...");
        a.Hits(hat, b, "ogxgogxgogxgogxg");
        a.Bass(bass, b, b == 4 ? "R.......R.r.r.r." : "R.r.r.r.R.r.r.r.", 40);
        a.Pad(pump, b, "x.x.x.x.x.x.x.x.", 64);
        if (b == 6) a.Hits(clap, b, "....x.......x...");
    }
    melody(kVerse, 2, 4);
    turnaround(7);

    // Verse, twice: the first time as written, the second climbing.
    for (int verse : {8, 32}) {
        crashAt(verse);
        for (int b = 0; b < 8; ++b) {
            const int bar = verse + b;
            if (b == 3) fill(bar);
            else if (b == 7) bigFill(bar);
            else groove(bar, false);
            a.Bass(bass, bar, b == 7 ? "R.r.O.r.R.r.O.O." : "R.r.r.r.R.r.r.r.", 40);
            a.Pad(pump, bar, "x.x.x.x.x.x.x.x.", 64);
        }
        melody(kVerse, verse == 8 ? 8 : 4, verse);
        if (verse == 32) melody(kVerseHigh, 4, verse + 4);
    }

    // Chorus, twice; the second doubles the hook on the pluck and ends on the turnaround.
    for (int chorus : {16, 40}) {
        const bool last = chorus == 40;
        crashAt(chorus);
        crashAt(chorus + 4);
        for (int b = 0; b < 8; ++b) {
            const int bar = chorus + b;
            if (last && b == 7) {
                turnaround(bar);
                continue;
            }
            if (b == 3) fill(bar);
            else if (b == 7) bigFill(bar);
            else groove(bar, true);
            a.Bass(bass, bar, "R.r.O.r.R.r.O.5.", 40);
            a.Pad(pump, bar, "x.x.x.x.x.x.x.x.", 64);
            a.Pad(pad, bar, "x-------x-------", 64);
            if (!last) a.Arp(pluck, bar, "0123 4321 0123 4321", 57);
        }
        melody(kChorus, last ? 6 : 8, chorus);
        if (last) {
            melody(kLastChorusEnd, 2, chorus + 6);
            for (int b = 0; b < 7; ++b) a.Melody(pluck, chorus + b, b < 6 ? kChorus[b] : kLastChorusEnd[0], {}, -12);
        }
    }

    // Breakdown: no kick, long notes over the pad; then the build, snare rolling into the verse.
    a.Note(crash, 24 * 16.0, 4.0, 60, 0.7f);
    for (int b = 0; b < 4; ++b) {
        const int bar = 24 + b;
        a.Pad(pad, bar, "x-------x-------", 64);
        a.Arp(pluck, bar, "0.1.2.3.4.3.2.1.", 57);
        a.Hits(hat, bar, "..o...o...o...o.");
        a.Bass(bass, bar, "R-------R-------", 40);
        a.Melody(lead, bar, kBreakdown[b], Echo{6.0, 0.45f, 3, 0.7f});
    }
    for (int b = 4; b < 8; ++b) {
        const int bar = 24 + b;
        a.Hits(kick, bar, "x...x...x...x...");
        if (b >= 5) a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "ogxgogxgogxgogxg");
        a.Bass(bass, bar, b == 7 ? "R.r.R.r.R.r.R..." : "R.r.r.r.R.r.r.r.", 40);
        a.Pad(pump, bar, b == 7 ? "x.x.x.x.x.x.x..." : "x.x.x.x.x.x.x.x.", 64);
        a.Arp(pluck, bar, "0123 4321 0123 4321", 57);
    }
    a.Hits(snare, 30, "g.g.o.o.o.o.x.x.");
    a.Hits(snare, 31, "ooooooxxxxxxXX..");
    a.Note(riser, 31 * 16.0, 16.0, 60, 0.9f);

    return std::move(a).Finish(kIntroBars + kLoopBars + 1, -3.0f);
}

}  // namespace

TrackPlan OverdrivePlan() { return {"Overdrive", MusicRole::Game, 128.0, "A minor", kIntroBars, kLoopBars, Compose}; }

}  // namespace Kestrel::Content::Sound
