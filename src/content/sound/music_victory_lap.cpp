// "Victory Lap": the result track. Two bars of brass fanfare in C major at 96 bpm, then a calm
// groove to read the result over: electric piano, a soft pad, brushed drums and a mellow lead.
//
//   bars  0-1   fanfare      C | F G, brass over timpani and a crash
//   bar   2     turnaround   Dm7 G, calm
//   bars  3-10  theme        C G Am F | C G F G
//   bars 11-18  middle       Am F C G | Am F Dm G
//   bars 19-26  theme again, ending on the turnaround
// Bars 2 and 26 are the same turnaround, so the loop from bar 27 back to bar 3 lands where the
// music would have gone, and the fanfare is heard once.
#include "content/sound/arranger.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/music_tracks.h"
#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

constexpr int kIntroBars = 3;
constexpr int kLoopBars = 24;

constexpr const char* kTheme[] = {
    "E5:4 G5:4 C6:6 B5:2",
    "D6:6 B5:2 G5:8",
    "C6:4 A5:4 E5:6 G5:2",
    "F5:12 r:4",
    "E5:4 G5:4 C6:6 D6:2",
    "E6:6 D6:2 B5:8",
    "A5:4 C6:4 F5:4 A5:4",
    "G5:12 r:4",
};
constexpr const char* kMiddle[] = {
    "r:4 A5:4 C6:4 E6:4",
    "D6:6 C6:2 A5:8",
    "r:4 G5:4 C6:4 E6:4",
    "D6:12 r:4",
    "r:4 A5:4 C6:4 E6:4",
    "F6:6 E6:2 C6:8",
    "D6:4 C6:4 A5:4 F5:4",
    "G5:8 B5:8",
};

Score Compose() {
    Arranger a(96.0, 0x71C7u);
    Patch timpaniPatch = TomPatch();
    timpaniPatch.hitDecay = 0.26f;
    timpaniPatch.sweep = 0.15f;
    timpaniPatch.noise = 0.15f;
    Patch brushPatch = SnarePatch();
    brushPatch.noise = 0.85f;
    brushPatch.noiseHz = 5000.0f;
    brushPatch.noiseDecay = 0.11f;
    brushPatch.tail = 0.5f;
    Patch kickPatch = KickPatch();
    kickPatch.noise = 0.12f;
    kickPatch.toneHz = 45.0f;
    Patch bassPatch = SynthBassPatch();
    bassPatch.saw = 0.35f;
    bassPatch.sub = 1.0f;
    bassPatch.cutoffHz = 200.0f;
    bassPatch.envOctaves = 1.5f;
    bassPatch.drive = 0.15f;
    bassPatch.release = 0.15f;
    Patch padPatch = WarmPadPatch();
    padPatch.attack = 0.3f;
    padPatch.release = 0.6f;
    padPatch.cutoffHz = 1000.0f;
    Patch mellowPatch = SquareLeadPatch();
    mellowPatch.cutoffHz = 1100.0f;
    mellowPatch.envOctaves = 0.8f;
    mellowPatch.drive = 0.0f;
    mellowPatch.attack = 0.02f;
    mellowPatch.vibratoCents = 20.0f;
    mellowPatch.vibratoHz = 5.0f;
    mellowPatch.release = 0.2f;
    mellowPatch.halfRate = true;
    Patch fanfarePatch = BrassPatch();
    fanfarePatch.release = 0.3f;

    const Instrument brass = a.Add(fanfarePatch, -1.0f, 0.0f);
    Instrument brassChords = brass;  // the same horns, so the chords share the melody's notes
    brassChords.gain = DbToGain(-5.0f);
    const Instrument timpani = a.Add(timpaniPatch, 0.0f, 0.0f);
    const Instrument crash = a.Add(CrashPatch(), -8.0f, 0.3f);
    const Instrument bell = a.Add(BellPatch(), -10.0f, -0.3f);
    const Instrument kick = a.Add(kickPatch, -2.0f, 0.0f);
    const Instrument brush = a.Add(brushPatch, -6.0f, 0.05f, true);
    const Instrument shaker = a.Add(ShakerPatch(), -12.0f, 0.3f, true);
    const Instrument bass = a.Add(bassPatch, -7.0f, 0.0f);
    const Instrument piano = a.Add(ElectricPianoPatch(), -4.0f, -0.25f);
    const Instrument pad = a.Add(padPatch, -7.0f, 0.0f);
    const Instrument lead = a.Add(mellowPatch, -4.0f, 0.1f);
    const Echo echo{6.0, 0.3f, 2, 0.6f};

    a.Chords(0, "C F,G Dm7,G");
    a.Chords(3, "C G Am F  C G F G");
    a.Chords(11, "Am F C G  Am F Dm G");
    a.Chords(19, "C G Am F  C G F Dm7,G");

    // The fanfare: up the C major chord to a held G, then F and G answering, over timpani.
    a.Melody(brass, 0, "C5:2 E5:2 G5:2 C6:10");
    a.Melody(brass, 1, "A5:3 A5:1 C6:4 B5:3 B5:1 D6:4");
    a.Pad(brassChords, 0, "X-----x---------", 60, 4);
    a.Pad(brassChords, 1, "x-------x-------", 60, 4);
    a.Hits(timpani, 0, "X...........o.o.", 36);
    a.Hits(timpani, 1, "x.......x.x.xxXX", 43);
    a.Note(crash, 0.0, 4.0, 60, 1.0f);
    a.Note(crash, 16.0 + 8.0, 4.0, 60, 0.6f);
    for (int i = 0; i < 4; ++i) a.Note(bell, 6.0 + i, 2.0, 84 + (i == 1 ? 4 : i == 2 ? 7 : i == 3 ? 12 : 0), 0.7f);

    // Bars 2 and 26: the calm turnaround into the theme.
    auto turnaround = [&](int bar) {
        a.Arp(piano, bar, "0.2.3.4.3.2.1...", 50);
        a.Pad(pad, bar, "x-------x-----..", 64);
        a.Bass(bass, bar, "R-------R-----..", 36);
        a.Hits(shaker, bar, "g.o.g.o.g.o.g...");
        a.Hits(brush, bar, "............o.o.");
    };
    auto groove = [&](int bar, bool fill) {
        a.Hits(kick, bar, "x.........x.....");
        a.Hits(brush, bar, fill ? "....x.......x.ox" : "....x.......x...");
        a.Hits(shaker, bar, "g.o.g.o.g.o.g.o.");
    };
    turnaround(2);

    for (int theme : {3, 19}) {
        for (int b = 0; b < 8; ++b) {
            const int bar = theme + b;
            if (theme == 19 && b == 7) {
                turnaround(bar);
                continue;
            }
            groove(bar, b == 3 || b == 7);
            a.Bass(bass, bar, "R-------R---5---", 36);
            a.Arp(piano, bar, "0.2.3.4.3.2.1.2.", 50);
            a.Pad(pad, bar, "x-------x-------", 64);
        }
        for (int b = 0; b < (theme == 3 ? 8 : 7); ++b) a.Melody(lead, theme + b, kTheme[b], echo);
    }
    for (int b = 0; b < 8; ++b) {
        const int bar = 11 + b;
        groove(bar, b == 3 || b == 7);
        a.Bass(bass, bar, "R---R---R---5-R-", 36);
        a.Arp(piano, bar, "0.2.3.4.3.2.1.2.", 50);
        a.Pad(pad, bar, "x-------x-------", 64);
        a.Melody(lead, bar, kMiddle[b], echo);
        if (b % 4 == 0) a.Note(bell, bar * 16.0, 4.0, 84, 0.5f);
    }

    return std::move(a).Finish(kIntroBars + kLoopBars + 1, -5.5f);
}

}  // namespace

TrackPlan VictoryLapPlan() { return {"Victory Lap", MusicRole::Result, 96.0, "C major", kIntroBars, kLoopBars, Compose}; }

}  // namespace Kestrel::Content::Sound
