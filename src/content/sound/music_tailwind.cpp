// "Tailwind": the third in-game track. Bright, funky synth-pop in D major at 120 bpm: a
// syncopated bass, claps, electric-piano stabs on the off-beats, a pluck and a bright lead.
//
//   bars  0-7   intro: piano stabs and pluck, then the groove
//   bars  8-15  verse        D Bm G A | D Bm Em A
//   bars 16-23  chorus       G A F#m Bm | G Em A A
//   bars 24-31  breakdown on bells (Bm G D A), then the build (Bm G Em A)
//   bars 32-39  last chorus
// Bars 7 and 39 are the same turnaround on A, into the verse's D.
#include "content/sound/arranger.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/music_tracks.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kIntroBars = 8;
constexpr int kLoopBars = 32;

constexpr const char* kVerse[] = {
    "F#5:2 A5:2 r:2 F#5:2 E5:2 D5:2 E5:4",
    "F#5:6 D5:2 B4:4 r:4",
    "G5:2 B5:2 r:2 G5:2 F#5:2 E5:2 F#5:4",
    "E5:8 C#5:4 r:4",
    "F#5:2 A5:2 r:2 F#5:2 E5:2 D5:2 A5:4",
    "B5:6 A5:2 F#5:4 D5:4",
    "G5:3 F#5:3 E5:2 G5:4 B5:4",
    "A5:8 C#6:4 r:4",
};
constexpr const char* kChorus[] = {
    "D6:2 B5:2 D6:2 B5:2 A5:4 G5:4",
    "E5:2 A5:2 C#6:2 E6:2 D6:4 C#6:4",
    "C#6:6 A5:2 F#5:4 A5:4",
    "B5:12 r:4",
    "D6:2 B5:2 D6:2 B5:2 A5:4 G5:4",
    "E5:2 G5:2 B5:2 E6:2 D6:4 B5:4",
    "C#6:4 E6:4 D6:4 C#6:4",
    "A5:12 r:4",
};
constexpr const char* kBells[] = {
    "F#5:4 D5:4 B4:8",
    "D5:4 B4:4 G4:8",
    "A5:4 F#5:4 D5:8",
    "C#5:4 E5:4 A5:8",
};

Score Compose() {
    Arranger a(120.0, 0x7A11u);
    Patch bassPatch = SynthBassPatch();
    bassPatch.saw = 0.0f;
    bassPatch.pulse = 1.0f;     // a square bass: rounder and funkier than the saw; a square
    bassPatch.pulseWidth = 0.5f; // also keeps the drive from bending it off centre
    bassPatch.sub = 0.6f;
    bassPatch.envOctaves = 3.4f;
    bassPatch.filterDecay = 0.08f;
    bassPatch.resonance = 1.6f;
    bassPatch.decay = 0.2f;
    bassPatch.sustain = 0.55f;
    Patch leadPatch = SawLeadPatch();
    leadPatch.pulse = 0.0f;
    leadPatch.unison = 3;
    leadPatch.detuneCents = 10.0f;
    leadPatch.cutoffHz = 2000.0f;
    leadPatch.filterSustain = 0.55f;
    Patch stabPatch = ElectricPianoPatch();
    stabPatch.decay = 0.35f;
    stabPatch.fmIndex = 2.6f;

    const Instrument kick = a.Add(KickPatch(), 0.0f, 0.0f);
    const Instrument clap = a.Add(ClapPatch(), 1.0f, 0.0f);
    const Instrument snare = a.Add(SnarePatch(), -4.0f, 0.05f, true);
    const Instrument hat = a.Add(ClosedHatPatch(), -7.0f, 0.3f, true);
    const Instrument openHat = a.Add(OpenHatPatch(), -13.0f, -0.3f);
    const Instrument shaker = a.Add(ShakerPatch(), -11.0f, -0.35f, true);
    const Instrument crash = a.Add(CrashPatch(), -9.0f, 0.3f);
    const Instrument riser = a.Add(RiserPatch(), -8.0f, 0.0f);
    const Instrument bass = a.Add(bassPatch, -5.0f, 0.0f);
    const Instrument stab = a.Add(stabPatch, -6.0f, -0.2f);
    const Instrument pad = a.Add(WarmPadPatch(), -11.0f, 0.0f);
    const Instrument pluck = a.Add(PluckPatch(), -9.0f, 0.35f);
    const Instrument bell = a.Add(BellPatch(), -4.0f, 0.1f);
    const Instrument lead = a.Add(leadPatch, -1.0f, -0.05f);
    const Echo echo{3.0, 0.3f, 2, 0.6f};  // a 16th-note slap, for the funk

    a.Chords(0, "D Bm G A  D Bm G A");
    a.Chords(8, "D Bm G A  D Bm Em A");
    a.Chords(16, "G A F#m Bm  G Em A A");
    a.Chords(24, "Bm G D A  Bm G Em A");
    a.Chords(32, "G A F#m Bm  G Em A A");

    auto groove = [&](int bar, bool chorus) {
        a.Hits(kick, bar, chorus ? "x...x...x...x..." : "x.....x.x.......");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "gxogxxogxxogxxog");
        if (chorus) a.Hits(openHat, bar, "..x...x...x...x.");
    };
    auto fill = [&](int bar) {
        a.Hits(kick, bar, "x.....x.x.......");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "gxogxxogxxog....");
        a.Hits(snare, bar, "..........g.oxoX");
    };
    auto stabs = [&](int bar) { a.Pad(stab, bar, "..x...x...x..x.x", 66); };
    auto funkBass = [&](int bar, bool chorus) {
        a.Bass(bass, bar, chorus ? "R..O..R.r.R..O.5" : "R..R..O.R.5..R..", 38);
    };
    // Bars 7 and 39: the turnaround, everything stopping on the last 8th.
    auto turnaround = [&](int bar) {
        a.Hits(kick, bar, "x.....x.x.......");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(snare, bar, "........g.o.xX..");
        a.Hits(hat, bar, "gxogxxogxxog....");
        a.Bass(bass, bar, "R..R..O.R.5.R...", 38);
        a.Pad(stab, bar, "..x...x...x.....", 66);
    };
    auto crashAt = [&](int bar) { a.Note(crash, bar * 16.0, 4.0, 60, 0.9f); };
    auto melody = [&](const char* const* lines, int count, int bar) {
        for (int i = 0; i < count; ++i) a.Melody(lead, bar + i, lines[i], echo);
    };

    // Intro: stabs and the pluck over a shaker, then the groove.
    for (int b = 0; b < 7; ++b) {
        stabs(b);
        a.Arp(pluck, b, "0.12.30.2.13.20.", 50);
        a.Hits(shaker, b, "gogogogogogogogo");
        if (b >= 4) {
            groove(b, false);
            funkBass(b, false);
        }
    }
    a.Note(riser, 3 * 16.0, 16.0, 60, 0.7f);
    crashAt(4);
    turnaround(7);

    crashAt(8);
    for (int b = 0; b < 8; ++b) {
        const int bar = 8 + b;
        if (b == 3 || b == 7) fill(bar);
        else groove(bar, false);
        funkBass(bar, false);
        stabs(bar);
        a.Hits(shaker, bar, "gogogogogogogogo");
    }
    melody(kVerse, 8, 8);

    for (int chorus : {16, 32}) {
        const bool last = chorus == 32;
        crashAt(chorus);
        crashAt(chorus + 4);
        for (int b = 0; b < 8; ++b) {
            const int bar = chorus + b;
            if (last && b == 7) {
                turnaround(bar);
                continue;
            }
            if (b == 3 || b == 7) fill(bar);
            else groove(bar, true);
            funkBass(bar, true);
            stabs(bar);
            a.Pad(pad, bar, "x-------x-------", 66);
            a.Arp(pluck, bar, "0123 1230 2301 3012", 62);
        }
        melody(kChorus, last ? 7 : 8, chorus);
    }

    // Breakdown: bells over the stabs and a pad, claps only; then the build.
    for (int b = 0; b < 4; ++b) {
        const int bar = 24 + b;
        stabs(bar);
        a.Pad(pad, bar, "x-------x-------", 66);
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(shaker, bar, "gogogogogogogogo");
        a.Bass(bass, bar, "R-------R---5---", 38);
        a.Melody(bell, bar, kBells[b], Echo{6.0, 0.45f, 3, 0.7f});
    }
    for (int b = 4; b < 8; ++b) {
        const int bar = 24 + b;
        a.Hits(kick, bar, "x...x...x...x...");
        a.Hits(clap, bar, "....x.......x...");
        a.Hits(hat, bar, "gxogxxogxxogxxog");
        funkBass(bar, false);
        stabs(bar);
        a.Arp(pluck, bar, "0123 1230 2301 3012", 62);
    }
    a.Hits(snare, 30, "g.g.o.o.o.o.x.x.");
    a.Hits(snare, 31, "ooooooxxxxxxXX..");
    a.Note(riser, 31 * 16.0, 16.0, 60, 0.9f);

    return std::move(a).Finish(kIntroBars + kLoopBars + 1, -3.0f);
}

}  // namespace

TrackPlan TailwindPlan() { return {"Tailwind", MusicRole::Game, 120.0, "D major", kIntroBars, kLoopBars, Compose}; }

}  // namespace Kestrel::Content::Sound
