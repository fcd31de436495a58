// "Night Expressway": the second in-game track. Electronic rock in E minor at 144 bpm: a rock
// beat, driven 8th-note bass, power chords on a distorted synth and a square-wave lead.
//
//   bars  0-7   intro: power chords alone, then the band
//   bars  8-15  verse        Em C G D | Em C Am B
//   bars 16-23  chorus       C D Em Em | C D B B
//   bars 24-31  half-time breakdown with a slow lead, then the build   Am Em C D | Am Em C B
//   bars 32-39  verse, its answer climbing
//   bars 40-47  last chorus
// Bars 7 and 47 are the same turnaround on B, into the verse's Em.
#include "content/sound/arranger.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/music_tracks.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kIntroBars = 8;
constexpr int kLoopBars = 40;

constexpr const char* kVerse[] = {
    "B4:2 E5:2 G5:2 B5:4 A5:2 G5:2 F#5:2",
    "G5:6 E5:2 C5:4 E5:4",
    "D5:2 G5:2 B5:2 D6:4 C6:2 B5:2 A5:2",
    "A5:8 F#5:4 D5:4",
    "B4:2 E5:2 G5:2 B5:4 A5:2 G5:2 B5:2",
    "C6:6 B5:2 G5:4 E5:4",
    "A5:3 C6:3 E6:2 D6:4 C6:4",
    "B5:6 A5:2 D#5:4 F#5:4",
};
constexpr const char* kVerseHigh[] = {
    "B4:2 E5:2 G5:2 B5:4 D6:2 E6:4",
    "E6:6 D6:2 C6:4 G5:4",
    "A5:3 C6:3 E6:2 G6:4 E6:4",
    "D#6:6 B5:2 F#5:4 A5:4",
};
constexpr const char* kChorus[] = {
    "G5:4 E5:2 G5:2 C6:4 B5:4",
    "A5:4 F#5:2 A5:2 D6:4 C6:4",
    "B5:6 G5:2 E5:4 G5:4",
    "B5:12 r:4",
    "G5:4 E5:2 G5:2 C6:4 E6:4",
    "D6:4 C6:2 B5:2 A5:4 F#5:4",
    "F#5:4 A5:4 B5:4 D#6:4",
    "E6:4 D#6:8 r:4",
};
constexpr const char* kBreakdown[] = {
    "E5:8 A5:8",
    "G5:8 B5:6 A5:2",
    "G5:8 E5:8",
    "F#5:12 r:4",
};

Score Compose() {
    Arranger a(144.0, 0x4E7u);
    Patch kickPatch = KickPatch();
    kickPatch.toneHz = 54.0f;
    kickPatch.noise = 0.5f;  // a rock kick's beater
    kickPatch.hitDecay = 0.09f;
    Patch snarePatch = SnarePatch();
    snarePatch.toneHz = 175.0f;
    snarePatch.noise = 0.6f;
    snarePatch.noiseDecay = 0.09f;
    snarePatch.tail = 0.5f;
    Patch bassPatch = SynthBassPatch();
    bassPatch.drive = 1.4f;
    bassPatch.cutoffHz = 320.0f;
    bassPatch.sub = 0.5f;
    Patch padPatch = WarmPadPatch();
    padPatch.cutoffHz = 900.0f;

    const Instrument kick = a.Add(kickPatch, 3.0f, 0.0f);
    const Instrument snare = a.Add(snarePatch, 2.0f, 0.0f, true);
    const Instrument hat = a.Add(ClosedHatPatch(), -1.0f, 0.3f, true);
    const Instrument openHat = a.Add(OpenHatPatch(), -6.0f, 0.3f);
    const Instrument crash = a.Add(CrashPatch(), -8.0f, -0.35f);
    const Instrument tom = a.Add(TomPatch(), -2.0f, 0.0f);
    const Instrument riser = a.Add(RiserPatch(), -8.0f, 0.0f);
    const Instrument bass = a.Add(bassPatch, -4.0f, 0.0f);
    const Instrument guitar = a.Add(PowerChordPatch(), -1.0f, 0.0f);
    const Instrument pad = a.Add(padPatch, -9.0f, 0.0f);
    const Instrument lead = a.Add(SquareLeadPatch(), -3.0f, 0.05f);
    const Echo echo{6.0, 0.3f, 2, 0.6f};

    a.Chords(0, "Em Em C D  Em Em C B");
    a.Chords(8, "Em C G D  Em C Am B");
    a.Chords(16, "C D Em Em  C D B B");
    a.Chords(24, "Am Em C D  Am Em C B");
    a.Chords(32, "Em C G D  Em C Am B");
    a.Chords(40, "C D Em Em  C D B B");

    auto rockBeat = [&](int bar, bool chorus) {
        a.Hits(kick, bar, chorus ? "x.....x.x.x....." : "x.....x.x.......");
        a.Hits(snare, bar, "....x.......x...");
        if (chorus) a.Hits(openHat, bar, "o.o.o.o.o.o.o.o.");
        else a.Hits(hat, bar, "x.o.x.o.x.o.x.o.");
    };
    auto fill = [&](int bar, bool big) {
        a.Hits(kick, bar, "x.....x.x.......");
        a.Hits(hat, bar, "x.o.x.o.........");
        if (big) {
            a.Hits(snare, bar, "....x...xx......");
            a.Hits(tom, bar, "..........x.x...", 52);
            a.Hits(tom, bar, "............x.x.", 47);
            a.Hits(tom, bar, "..............xx", 43);
        } else {
            a.Hits(snare, bar, "....x.......oxXX");
        }
    };
    // Bars 7 and 47: the turnaround, stopping short of the bar line.
    auto turnaround = [&](int bar) {
        a.Hits(kick, bar, "x.....x.x.......");
        a.Hits(snare, bar, "....x...x.x.xX..");
        a.Hits(hat, bar, "x.o.x.o.x.o.x...");
        a.Bass(bass, bar, "R.R.R.R.R.R.R...", 40);
        a.Power(guitar, bar, "x.x.x.x.x.x.x...", 40);
    };
    auto crashAt = [&](int bar) { a.Note(crash, bar * 16.0, 4.0, 60, 0.9f); };
    auto melody = [&](const char* const* lines, int count, int bar) {
        for (int i = 0; i < count; ++i) a.Melody(lead, bar + i, lines[i], echo);
    };

    // Intro: the chords ring out over a kick, then the band comes in.
    for (int b = 0; b < 4; ++b) {
        a.Power(guitar, b, "x-------x-------", 40);
        a.Hits(kick, b, "x.......x.......");
        if (b >= 2) a.Hits(hat, b, "x.o.x.o.x.o.x.o.");
    }
    a.Note(riser, 3 * 16.0, 16.0, 60, 0.8f);
    crashAt(0);
    crashAt(4);
    for (int b = 4; b < 7; ++b) {
        rockBeat(b, false);
        a.Bass(bass, b, "R.R.R.R.R.R.R.R.", 40);
        a.Power(guitar, b, "x.x.x.x.x.x.x.x.", 40);
    }
    turnaround(7);

    for (int verse : {8, 32}) {
        crashAt(verse);
        for (int b = 0; b < 8; ++b) {
            const int bar = verse + b;
            if (b == 3 || b == 7) fill(bar, b == 7);
            else rockBeat(bar, false);
            a.Bass(bass, bar, "R.R.R.R.R.R.R.R.", 40);
            a.Power(guitar, bar, b % 2 == 0 ? "x.x.x.x.x.x.x.x." : "x.x.x.x.x---x---", 40);
        }
        melody(kVerse, verse == 8 ? 8 : 4, verse);
        if (verse == 32) melody(kVerseHigh, 4, verse + 4);
    }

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
            if (b == 3 || b == 7) fill(bar, b == 7);
            else rockBeat(bar, true);
            a.Bass(bass, bar, "R.R.R.R.R.R.O.R.", 40);
            a.Power(guitar, bar, "x-------x---x-x-", 40);
            a.Pad(pad, bar, "x-------x-------", 67);
        }
        melody(kChorus, last ? 7 : 8, chorus);
    }

    // Half-time breakdown under a slow lead, then the build: 16th chugs and a snare roll.
    crashAt(24);
    for (int b = 0; b < 4; ++b) {
        const int bar = 24 + b;
        a.Hits(kick, bar, "x.........x.....");
        a.Hits(snare, bar, "........x.......");
        a.Hits(hat, bar, "o.g.o.g.o.g.o.g.");
        a.Bass(bass, bar, "R-------R-------", 40);
        a.Pad(pad, bar, "x-------x-------", 67);
        a.Power(guitar, bar, "x...............", 40);
    }
    for (int b = 0; b < 4; ++b) a.Melody(lead, 24 + b, kBreakdown[b], Echo{6.0, 0.45f, 3, 0.7f});
    for (int b = 4; b < 8; ++b) {
        const int bar = 24 + b;
        a.Hits(kick, bar, "x...x...x...x...");
        a.Hits(hat, bar, "x.o.x.o.x.o.x.o.");
        a.Bass(bass, bar, b == 7 ? "R.R.R.R.R.R.R..." : "R.R.R.R.R.R.R.R.", 40);
        a.Power(guitar, bar, b >= 6 ? "xgxgxgxgxgxgxg.." : "x.x.x.x.x.x.x.x.", 40);
    }
    a.Hits(snare, 30, "x...x...x.x.x.x.");
    a.Hits(snare, 31, "ooooxxxxxxxxXX..");
    a.Note(riser, 31 * 16.0, 16.0, 60, 0.9f);

    return std::move(a).Finish(kIntroBars + kLoopBars + 1, -8.0f);
}

}  // namespace

TrackPlan NightExpresswayPlan() { return {"Night Expressway", MusicRole::Game, 144.0, "E minor", kIntroBars, kLoopBars, Compose}; }

}  // namespace Kestrel::Content::Sound
