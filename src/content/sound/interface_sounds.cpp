// The interface's and the HUD's sounds: stereo, pitched in A major so that a count-down, a "GO!"
// and a jingle over the music sound like parts of one game. Each is built the first time it is
// asked for (a few ms) and shared after that.
#include "content/sound/effect_builder.h"
#include "content/sound/instrument_patches.h"
#include "content/sound/sound_library.h"

namespace Kestrel::Content::Sound {
namespace {

// Loudness of the loudest 50 ms (dBFS RMS): the interface a little under the HUD's calls, which
// must carry over the music; the fanfare a touch above.
constexpr float kBlipDb = -15.0f;
constexpr float kHudDb = -13.0f;
constexpr float kFanfareDb = -12.0f;

Patch ChimePatch() {
    Patch p = BellPatch();
    p.fmRatio = 2.0f;  // harmonic: a clear, sweet blip rather than a clang
    p.fmIndex = 1.6f;
    p.fmDecay = 0.06f;
    p.decay = 0.09f;
    return p;
}

Clip BuildAccept() {
    // Up a fifth, E6 then B6, left to right: bright and forward.
    EffectBuilder b(0.3f, 2, 0xACCE);
    const Patch chime = ChimePatch();
    b.Note(chime, 0.0f, 0.05f, 88, 0.8f, -0.2f);
    b.Note(chime, 0.055f, 0.1f, 95, 1.0f, 0.2f);
    return std::move(b).Finish(kBlipDb);
}

Clip BuildCancel() {
    // Down a fourth, A5 then E5, right to left, on a round soft voice: a step back.
    EffectBuilder b(0.32f, 2, 0xCA2C);
    Patch soft = SoftLeadPatch();
    soft.vibratoCents = 0.0f;
    soft.bendSemis = 0.0f;
    soft.attack = 0.004f;
    soft.decay = 0.08f;
    soft.sustain = 0.0f;
    soft.cutoffHz = 1800.0f;
    b.Note(soft, 0.0f, 0.06f, 81, 0.9f, 0.2f);
    b.Note(soft, 0.07f, 0.12f, 76, 1.0f, -0.2f);
    return std::move(b).Finish(kBlipDb - 1.0f);
}

Clip BuildCount() {
    // A5 (880 Hz), short and clean: a tick the ear can count on.
    EffectBuilder b(0.25f, 2, 0xC0);
    Patch tick = ChimePatch();
    tick.fmIndex = 1.0f;
    tick.decay = 0.07f;
    b.Note(tick, 0.0f, 0.08f, 81, 1.0f);
    b.Mode(0.0f, 880.0f, 0.06f, 0.5f);
    return std::move(b).Finish(kHudDb);
}

Clip BuildGo() {
    // An octave above the ticks: an A major chord to A6 on brass and chime, held and let ring.
    EffectBuilder b(0.9f, 2, 0x60);
    Patch brass = BrassPatch();
    brass.attack = 0.008f;
    brass.bendSemis = 0.0f;
    brass.cutoffHz = 900.0f;
    const Patch chime = ChimePatch();
    const int chord[] = {81, 85, 88, 93};  // A5 C#6 E6 A6
    const float pans[] = {-0.3f, 0.3f, -0.15f, 0.15f};
    for (int i = 0; i < 4; ++i) {
        b.Note(brass, 0.0f, 0.45f, chord[i], 0.5f, pans[i]);
        b.Note(chime, 0.0f, 0.2f, chord[i] + 12, 0.25f, -pans[i]);
    }
    b.Mode(0.0f, 1760.0f, 0.25f, 0.3f);
    return std::move(b).Finish(kHudDb);
}

Clip BuildTimeExtended() {
    // Up the A major arpeggio in quick steps from A5 to A7, left to right, then a chord sparkle.
    EffectBuilder b(1.0f, 2, 0x7E);
    const Patch chime = ChimePatch();
    Patch bell = BellPatch();
    bell.decay = 0.35f;
    const int steps[] = {81, 85, 88, 93, 97, 100, 105};
    for (int i = 0; i < 7; ++i) {
        const float at = 0.055f * static_cast<float>(i);
        const float pan = -0.6f + 0.2f * static_cast<float>(i);
        b.Note(chime, at, 0.05f, steps[i], 0.7f + 0.05f * static_cast<float>(i), pan);
    }
    for (int n : {93, 97, 100}) b.Note(bell, 0.385f, 0.3f, n, 0.45f, 0.0f);
    return std::move(b).Finish(kHudDb);
}

Clip BuildFinish() {
    // A brass fanfare: three quick G4s, then a C major chord held, over a crash and a low drum.
    EffectBuilder b(2.2f, 2, 0xF1);
    Patch brass = BrassPatch();
    brass.release = 0.35f;
    const float pick = 0.115f;
    for (int i = 0; i < 3; ++i) b.Note(brass, pick * static_cast<float>(i), 0.08f, 67, 0.55f, 0.0f);
    const float hit = pick * 3.0f;
    const int chord[] = {60, 64, 67, 72, 76};
    const float pans[] = {0.0f, -0.35f, 0.35f, -0.15f, 0.15f};
    for (int i = 0; i < 5; ++i) b.Note(brass, hit, 1.0f, chord[i], 0.5f, pans[i]);
    Patch crash = CrashPatch();
    b.Note(crash, hit, 0.1f, 60, 0.5f, 0.25f);
    b.Mode(hit, 55.0f, 0.18f, 0.7f, 0.0f, 110.0f, 0.03f);
    b.Burst(hit, 0.04f, 0.3f, 150.0f, 2500.0f);
    return std::move(b).Finish(kFanfareDb);
}

Clip BuildResultPop() {
    // A bubble: a sine falling fast from 1.3 kHz to 520 Hz over a tiny click.
    EffectBuilder b(0.14f, 2, 0x909);
    b.Mode(0.0f, 520.0f, 0.03f, 1.0f, 0.0f, 1300.0f, 0.012f);
    b.Mode(0.0f, 1040.0f, 0.015f, 0.25f, 0.0f, 2600.0f, 0.012f);
    b.Burst(0.0f, 0.002f, 0.3f, 2000.0f, 9000.0f);
    return std::move(b).Finish(kHudDb - 1.0f);
}

}  // namespace

Clip MakeAcceptSE() { static const Clip c = BuildAccept(); return c; }
Clip MakeCancelSE() { static const Clip c = BuildCancel(); return c; }
Clip MakeCountSE() { static const Clip c = BuildCount(); return c; }
Clip MakeGoSE() { static const Clip c = BuildGo(); return c; }
Clip MakeTimeExtendedSE() { static const Clip c = BuildTimeExtended(); return c; }
Clip MakeFinishSE() { static const Clip c = BuildFinish(); return c; }
Clip MakeResultPopUpSE() { static const Clip c = BuildResultPop(); return c; }

}  // namespace Kestrel::Content::Sound
