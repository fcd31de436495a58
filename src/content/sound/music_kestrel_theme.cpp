// "Kestrel Theme": the title track. A calm, open theme in F major at 100 bpm: electric piano
// arpeggios, a slow pad, a round bass, half-time drums with a shaker, and a flute-like lead.
//
//   bars  0-3   intro: pad and piano, the drums' pickup in bar 3
//   bars  4-11  theme        F Am Bb C | F Am Bb C
//   bars 12-19  lift         Dm Bb F C | Dm Bb Gm C
//   bars 20-23  breakdown    Bb F Gm Csus4: pad, piano and the lead's echoes
//   bars 24-31  theme again, its end reaching higher
// Bars 3 and 31 are the same turnaround (Csus4 to C), so the loop from bar 32 back to bar 4
// lands where the music would have gone.
#include "content/sound/arranger.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/music_tracks.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kIntroBars = 4;
constexpr int kLoopBars = 28;

constexpr const char* kTheme[] = {
    "C5:4 F5:4 A5:6 G5:2",
    "E5:6 C5:2 E5:4 A5:4",
    "G5:4 F5:4 D5:6 F5:2",
    "E5:12 r:4",
    "C5:4 F5:4 A5:6 Bb5:2",
    "C6:6 A5:2 G5:4 E5:4",
    "F5:4 D5:4 Bb4:4 D5:4",
    "C5:8 r:8",
};
constexpr const char* kThemeHigh[] = {
    "C5:4 F5:4 A5:6 Bb5:2",
    "C6:6 E6:2 D6:4 C6:4",
    "D6:6 C6:2 Bb5:4 A5:4",
};
constexpr const char* kLift[] = {
    "A5:3 A5:3 F5:2 A5:4 C6:4",
    "D6:6 C6:2 Bb5:4 F5:4",
    "A5:3 A5:3 F5:2 A5:4 C6:4",
    "G5:12 r:4",
    "A5:3 A5:3 F5:2 A5:4 D6:4",
    "F6:6 E6:2 D6:4 Bb5:4",
    "D6:4 C6:4 Bb5:4 A5:2 G5:2",
    "G5:8 E5:4 r:4",
};
constexpr const char* kBreakdown[] = {
    "r:4 D6:8 C6:4",
    "A5:12 r:4",
    "r:4 Bb5:8 A5:4",
    "G5:12 r:4",
};

Score Compose() {
    Arranger a(100.0, 0x717Eu);
    Patch kickPatch = KickPatch();
    kickPatch.toneHz = 46.0f;
    kickPatch.noise = 0.15f;  // a soft beater
    kickPatch.hitDecay = 0.13f;
    Patch rimPatch = SnarePatch();
    rimPatch.toneHz = 240.0f;
    rimPatch.noise = 0.45f;
    rimPatch.noiseHz = 2600.0f;
    rimPatch.tail = 0.6f;
    Patch padPatch = WarmPadPatch();
    padPatch.attack = 0.25f;
    padPatch.release = 0.5f;
    padPatch.cutoffHz = 1100.0f;
    Patch bassPatch = SynthBassPatch();
    bassPatch.saw = 0.5f;
    bassPatch.sub = 1.0f;
    bassPatch.cutoffHz = 180.0f;
    bassPatch.envOctaves = 1.8f;
    bassPatch.drive = 0.2f;
    bassPatch.release = 0.12f;

    const Instrument kick = a.Add(kickPatch, 0.0f, 0.0f);
    const Instrument rim = a.Add(rimPatch, -5.0f, 0.05f, true);
    const Instrument shaker = a.Add(ShakerPatch(), -12.0f, 0.3f, true);
    const Instrument hat = a.Add(ClosedHatPatch(), -8.0f, -0.25f, true);
    const Instrument tom = a.Add(TomPatch(), -6.0f, 0.0f);
    const Instrument crash = a.Add(CrashPatch(), -13.0f, -0.3f);
    const Instrument bass = a.Add(bassPatch, -7.0f, 0.0f);
    const Instrument pad = a.Add(padPatch, -6.0f, 0.0f);
    const Instrument piano = a.Add(ElectricPianoPatch(), -4.0f, -0.2f);
    const Instrument bell = a.Add(BellPatch(), -15.0f, 0.35f);
    const Instrument lead = a.Add(SoftLeadPatch(), -3.0f, 0.05f);
    const Echo echo{6.0, 0.3f, 2, 0.6f};
    const Echo wideEcho{6.0, 0.45f, 3, 0.75f};

    a.Chords(0, "F Dm Bb Csus4,C");
    a.Chords(4, "F Am Bb C  F Am Bb C");
    a.Chords(12, "Dm Bb F C  Dm Bb Gm C");
    a.Chords(20, "Bb F Gm Csus4");
    a.Chords(24, "F Am Bb C  F Am Bb Csus4,C");

    auto pianoArp = [&](int bar) { a.Arp(piano, bar, "0.2.3.4.3.2.1.2.", 53); };
    auto padBar = [&](int bar) { a.Pad(pad, bar, "x-------x-------", 65); };
    // Bars 3 and 31: the turnaround. The drums' pickup, the chord held until the last beat.
    auto turnaround = [&](int bar) {
        a.Pad(pad, bar, "x-------x-----..", 65);
        a.Arp(piano, bar, "0.2.3.4.3.2.1...", 53);
        a.Bass(bass, bar, "R-------R-----..", 41);
        a.Hits(shaker, bar, "g.o.g.o.g.o.g...");
        a.Hits(tom, bar, "........x.......", 50);
        a.Hits(tom, bar, "..........x.....", 45);
        a.Hits(rim, bar, "............o.o.");
    };
    auto themeDrums = [&](int bar, bool fill) {
        a.Hits(kick, bar, "x.........x.....");
        a.Hits(rim, bar, fill ? "........x...o.o." : "........x.......");
        a.Hits(shaker, bar, "g.o.g.o.g.o.g.o.");
    };
    auto liftDrums = [&](int bar, bool fill) {
        a.Hits(kick, bar, "x......x..x.....");
        a.Hits(rim, bar, fill ? "....x.......xoxo" : "....x.......x...");
        a.Hits(hat, bar, "o.x.o.x.o.x.o.x.");
        a.Hits(shaker, bar, "gogogogogogogogo");
    };
    auto melody = [&](const char* const* lines, int count, int bar, const Echo& e) {
        for (int i = 0; i < count; ++i) a.Melody(lead, bar + i, lines[i], e);
    };

    // Intro: the chords alone, then the turnaround.
    for (int b = 0; b < 3; ++b) {
        padBar(b);
        pianoArp(b);
    }
    a.Note(bell, 0.0, 8.0, 77, 0.7f);
    a.Note(bell, 8.0, 8.0, 81, 0.6f);
    turnaround(3);

    // The theme, twice; the second time its last phrase climbs.
    for (int theme : {4, 24}) {
        a.Note(crash, theme * 16.0, 4.0, 60, 0.6f);
        for (int b = 0; b < 8; ++b) {
            const int bar = theme + b;
            if (theme == 24 && b == 7) {
                turnaround(bar);
                continue;
            }
            themeDrums(bar, b == 3 || b == 7);
            a.Bass(bass, bar, "R-------R---5---", 41);
            padBar(bar);
            pianoArp(bar);
        }
        melody(kTheme, theme == 4 ? 8 : 4, theme, echo);
        if (theme == 24) melody(kThemeHigh, 3, theme + 4, echo);
    }

    // The lift: fuller drums, the bells doubling the top of the hook.
    a.Note(crash, 12 * 16.0, 4.0, 60, 0.8f);
    for (int b = 0; b < 8; ++b) {
        const int bar = 12 + b;
        liftDrums(bar, b == 3 || b == 7);
        a.Bass(bass, bar, "R---R---R---5-R-", 41);
        padBar(bar);
        pianoArp(bar);
        if (b % 2 == 0) a.Melody(bell, bar, kLift[b], {}, 12);
    }
    melody(kLift, 8, 12, echo);

    // Breakdown: no drums, long lead notes with wide echoes.
    for (int b = 0; b < 4; ++b) {
        const int bar = 20 + b;
        padBar(bar);
        pianoArp(bar);
        a.Bass(bass, bar, "R-------R-------", 41);
        if (b == 3) a.Hits(shaker, bar, "........gogoxoxo");
    }
    melody(kBreakdown, 4, 20, wideEcho);

    return std::move(a).Finish(kIntroBars + kLoopBars + 1, -6.0f);
}

}  // namespace

TrackPlan KestrelThemePlan() { return {"Kestrel Theme", MusicRole::Title, 100.0, "F major", kIntroBars, kLoopBars, Compose}; }

}  // namespace Kestrel::Content::Sound
