// Levels: each patch's `level` puts a note played at full velocity near -6 dBFS peak on its own,
// so the tracks balance their parts with gains in dB that mean something.
#include "content/sound/instrument_patches.h"

namespace Kestrel::Content::Sound {

Patch KickPatch() {
    Patch p;
    p.voice = Voice::Kick;
    p.toneHz = 50.0f;      // the body settles here: felt more than heard, under the bass
    p.sweep = 2.0f;        // starts two octaves up (200 Hz), the punch
    p.sweepTime = 0.03f;
    p.hitDecay = 0.11f;    // ~0.3 s to -25 dB: tight enough for four to the floor
    p.noise = 0.35f;       // the beater's click
    p.drive = 0.8f;
    p.level = 0.55f;
    return p;
}

Patch SnarePatch() {
    Patch p;
    p.voice = Voice::Snare;
    p.toneHz = 190.0f;
    // In octaves, as in the kick: the body starts near 226 Hz and drops to 190.
    p.sweep = 0.25f;
    p.sweepTime = 0.02f;
    p.hitDecay = 0.05f;
    p.noise = 0.65f;
    // Longer than the body's 0.05 s, so the hit ends in noise rather than tone.
    p.noiseDecay = 0.075f;
    p.noiseHz = 3800.0f;
    p.tail = 0.35f;        // a small room, so the snare does not sound glued to the speaker
    p.level = 0.45f;
    return p;
}

// Only the noise, tail and level fields are set. The rest stay at Patch's defaults, so changing
// those defaults can reach this sound.
Patch ClapPatch() {
    Patch p;
    p.voice = Voice::Clap;
    p.noiseHz = 1350.0f;
    p.noiseDecay = 0.065f;
    p.tail = 0.3f;
    p.level = 0.4f;
    return p;
}

Patch ClosedHatPatch() {
    Patch p;
    p.voice = Voice::Hat;
    p.toneHz = 410.0f;
    p.noise = 0.45f;
    p.noiseHz = 9500.0f;
    // By the kick's measure this is 25 dB down after about 0.06 s; the open hat's 0.14 s takes
    // about 0.4 s.
    p.hitDecay = 0.022f;
    p.level = 0.5f;
    return p;
}

// Built on the closed hat so that the two share tone and noise settings and sound like one
// instrument; retuning the closed hat retunes this one as well.
Patch OpenHatPatch() {
    Patch p = ClosedHatPatch();
    p.hitDecay = 0.14f;
    p.level = 0.4f;
    return p;
}

Patch CrashPatch() {
    Patch p;
    p.voice = Voice::Cymbal;
    p.toneHz = 520.0f;
    p.noise = 0.6f;
    p.noiseHz = 7000.0f;
    p.hitDecay = 0.36f;    // rings about two seconds
    p.level = 0.4f;
    return p;
}

// toneHz is left alone here because the pitch comes from the note played, unlike the kick and
// snare, which fix their own.
Patch TomPatch() {
    Patch p;
    p.voice = Voice::Tom;
    p.sweep = 0.5f;
    p.sweepTime = 0.05f;
    p.hitDecay = 0.11f;
    p.noise = 0.25f;
    p.noiseDecay = 0.03f;
    p.level = 0.5f;
    return p;
}

Patch ShakerPatch() {
    Patch p;
    p.voice = Voice::Shaker;
    p.noiseHz = 7800.0f;
    p.noiseDecay = 0.03f;
    p.level = 0.45f;
    return p;
}

// Everything but the voice and level is left at Patch's defaults.
Patch RiserPatch() {
    Patch p;
    p.voice = Voice::Riser;
    p.level = 0.5f;
    return p;
}

Patch SynthBassPatch() {
    Patch p;
    p.saw = 1.0f;
    p.sub = 0.7f;
    p.cutoffHz = 260.0f;
    p.keyTrack = 0.5f;
    p.resonance = 1.1f;
    // The envelope can lift the cutoff by three octaves, from 260 Hz to about 2080 before key
    // tracking, and the short filterDecay closes it again quickly: that is the snap.
    p.envOctaves = 3.0f;
    p.filterDecay = 0.11f;
    p.filterSustain = 0.15f;
    p.fourPole = true;
    p.attack = 0.003f;
    p.decay = 0.35f;
    p.sustain = 0.75f;
    p.release = 0.05f;
    p.drive = 0.6f;
    p.level = 0.55f;
    // Trades treble for memory, which a low, heavily filtered voice can afford.
    // EffectBuilder::Note switches it off on its own copy.
    p.halfRate = true;
    return p;
}

Patch WarmPadPatch() {
    Patch p;
    p.saw = 1.0f;
    p.unison = 3;
    p.detuneCents = 11.0f;
    p.cutoffHz = 1500.0f;
    p.keyTrack = 0.3f;
    p.envOctaves = 0.7f;
    p.filterDecay = 0.9f;
    p.filterSustain = 0.3f;
    p.attack = 0.09f;
    p.decay = 0.6f;
    p.sustain = 0.8f;
    // The long release lets one chord ring on under the slow attack of the next, which softens the
    // change.
    p.release = 0.3f;
    p.level = 0.5f;
    p.halfRate = true;
    return p;
}

// Inherits the saws, detune, key tracking, level and half rate from the warm pad, so edits to
// those there carry over; only the filter and the envelope times differ.
Patch PulsePadPatch() {
    Patch p = WarmPadPatch();
    p.cutoffHz = 1200.0f;
    p.envOctaves = 1.6f;
    p.filterDecay = 0.12f;
    p.filterSustain = 0.2f;
    p.attack = 0.025f;
    // Attack and decay together take 0.175 s, which fits inside an 8th note at 120 bpm (0.25 s),
    // so each chord has dropped to its sustain before the next one.
    p.decay = 0.15f;
    p.sustain = 0.55f;
    p.release = 0.09f;
    return p;
}

Patch SawLeadPatch() {
    Patch p;
    p.saw = 0.8f;
    p.pulse = 0.35f;
    p.unison = 2;
    p.detuneCents = 7.0f;
    p.cutoffHz = 1400.0f;
    p.keyTrack = 0.6f;
    p.resonance = 1.0f;
    p.envOctaves = 1.6f;
    p.filterDecay = 0.22f;
    p.filterSustain = 0.45f;
    p.fourPole = true;
    p.bendSemis = -0.35f;  // a small scoop into each note, like a player's
    p.bendTime = 0.025f;
    p.vibratoCents = 16.0f;
    p.vibratoHz = 5.6f;
    // Well after the 0.025 s scoop has ended, so short notes stay straight and only held ones
    // waver.
    p.vibratoDelay = 0.28f;
    p.attack = 0.006f;
    p.decay = 0.35f;
    p.sustain = 0.8f;
    p.release = 0.12f;
    p.level = 0.5f;
    return p;
}

Patch SquareLeadPatch() {
    Patch p;
    // Written out so that the pulse stands alone, whatever saw level Patch starts with.
    p.saw = 0.0f;
    p.pulse = 1.0f;
    p.pulseWidth = 0.42f;
    p.cutoffHz = 2200.0f;
    p.keyTrack = 0.5f;
    p.envOctaves = 1.2f;
    p.filterDecay = 0.2f;
    p.filterSustain = 0.5f;
    p.drive = 0.4f;
    p.bendSemis = -0.25f;
    p.vibratoCents = 14.0f;
    p.vibratoHz = 6.0f;
    p.vibratoDelay = 0.22f;
    p.attack = 0.005f;
    p.decay = 0.3f;
    p.sustain = 0.85f;
    p.release = 0.1f;
    p.level = 0.45f;
    return p;
}

Patch SoftLeadPatch() {
    Patch p;
    p.saw = 0.0f;
    p.triangle = 0.8f;
    p.sine = 0.5f;
    // The breath: about 27 dB below the triangle's 0.8, enough to colour the tone without reading
    // as hiss.
    p.noise = 0.035f;
    p.cutoffHz = 3200.0f;
    p.keyTrack = 0.4f;
    p.vibratoCents = 18.0f;
    p.vibratoHz = 5.0f;
    p.vibratoDelay = 0.3f;
    p.bendSemis = -0.2f;
    p.attack = 0.035f;
    p.decay = 0.5f;
    p.sustain = 0.85f;
    p.release = 0.22f;
    p.level = 0.6f;
    p.halfRate = true;
    return p;
}

Patch PluckPatch() {
    Patch p;
    p.saw = 0.6f;
    p.pulse = 0.5f;
    p.pulseWidth = 0.3f;
    p.cutoffHz = 500.0f;
    p.keyTrack = 0.5f;
    p.envOctaves = 3.4f;
    p.filterDecay = 0.07f;
    p.resonance = 1.3f;
    p.attack = 0.002f;
    p.decay = 0.16f;
    // With no sustain the note dies away by itself, so holding it longer adds nothing once the
    // decay has run out.
    p.sustain = 0.0f;
    p.release = 0.05f;
    p.level = 0.55f;
    return p;
}

Patch ElectricPianoPatch() {
    Patch p;
    p.voice = Voice::Fm;
    // Modulator and carrier share one frequency, so the partials fall on whole multiples of the
    // note and it keeps a clear pitch.
    p.fmRatio = 1.0f;
    p.fmIndex = 2.0f;
    // The index falls from 2.0 to a quarter of that, 0.5: a bright strike that mellows while the
    // note rings.
    p.fmIndexSustain = 0.25f;
    p.fmDecay = 0.35f;
    p.cutoffHz = 6000.0f;
    p.attack = 0.003f;
    p.decay = 0.7f;
    p.sustain = 0.0f;
    p.release = 0.15f;
    p.level = 0.5f;
    p.halfRate = true;
    return p;
}

Patch BellPatch() {
    Patch p;
    p.voice = Voice::Fm;
    // At 440 Hz the modulator runs at 1540, putting the first side partials at 1980 and 1100 Hz,
    // neither a multiple of 440.
    p.fmRatio = 3.5f;      // inharmonic partials: a struck bar rather than a string
    p.fmIndex = 2.6f;
    p.fmIndexSustain = 0.2f;
    p.fmDecay = 0.18f;
    p.attack = 0.002f;
    p.decay = 0.35f;
    p.sustain = 0.0f;
    p.release = 0.1f;
    p.level = 0.5f;
    return p;
}

Patch BrassPatch() {
    Patch p;
    p.saw = 1.0f;
    p.unison = 3;
    p.detuneCents = 6.0f;
    p.cutoffHz = 450.0f;
    p.keyTrack = 0.6f;
    p.envOctaves = 2.6f;
    p.filterDecay = 0.3f;
    p.filterSustain = 0.55f;
    // Starts 60 cents flat and slides up over bendTime, a deeper scoop than the leads have.
    p.bendSemis = -0.6f;
    p.bendTime = 0.04f;
    p.vibratoCents = 10.0f;
    p.vibratoHz = 5.2f;
    p.vibratoDelay = 0.3f;
    p.attack = 0.03f;
    p.decay = 0.4f;
    p.sustain = 0.8f;
    p.release = 0.18f;
    p.level = 0.5f;
    p.halfRate = true;
    return p;
}

// The sound of a single note; the chord comes from Arranger::Power, which plays root, fifth and
// octave.
Patch PowerChordPatch() {
    Patch p;
    p.saw = 1.0f;
    p.pulse = 0.4f;
    p.unison = 3;
    p.detuneCents = 9.0f;
    p.drive = 2.5f;
    p.cutoffHz = 1800.0f;
    p.keyTrack = 0.3f;
    p.envOctaves = 1.2f;
    p.filterDecay = 0.15f;
    p.filterSustain = 0.4f;
    p.fourPole = true;
    p.attack = 0.004f;
    p.decay = 0.5f;
    p.sustain = 0.6f;
    p.release = 0.08f;
    p.level = 0.45f;
    p.halfRate = true;  // the four-pole filter leaves little above 8 kHz to keep
    return p;
}

}  // namespace Kestrel::Content::Sound
