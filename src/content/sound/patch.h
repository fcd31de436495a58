// An instrument as data: which voice makes the sound and the few numbers that shape it. Patches
// are written out in each track's file; RenderNote (note_renderer.h) turns one patch, pitch,
// brightness layer and held length into a finished mono note with its envelope baked in.
#pragma once

#include <cstdint>

namespace Kestrel::Content::Sound {

enum class Voice : std::uint8_t {
    Synth,      // subtractive: saw, pulse, triangle, sine and sub oscillators, noise, low-pass filter
    Fm,         // two-operator FM: bells, electric piano, plucks
    Kick,       // sine with a falling pitch, a click and a little drive
    Snare,      // two tuned body modes and a band of noise with a short room tail
    Clap,       // three quick noise bursts and a decaying one
    Hat,        // metallic squares and high noise; `decay` sets closed or open
    Cymbal,     // crash or ride: long bright noise with metallic partials
    Tom,        // pitched sine with a falling pitch and a little noise
    Shaker,     // short band of high noise with a soft attack
    Riser,      // noise swelling over the held length, its band climbing: into a chorus
};

struct Patch {
    Voice voice = Voice::Synth;

    // Oscillator mix (Synth). Levels are relative; `level` below scales the result.
    float saw = 1.0f;
    float pulse = 0.0f;
    float pulseWidth = 0.5f;  // 0.5 square; 0.25 thinner and nasal
    float triangle = 0.0f;
    float sine = 0.0f;
    float sub = 0.0f;         // a sine one octave down, for weight under basses and leads
    float noise = 0.0f;       // breath or grit, through the same filter
    int unison = 1;           // oscillators per note, spread over +-detuneCents
    float detuneCents = 0.0f; // 6-12 cents makes a chorus, more sounds out of tune

    // Pitch.
    float bendSemis = 0.0f;   // starts this far off pitch and glides in (negative: from below)
    float bendTime = 0.03f;   // s, time constant of that glide
    float vibratoCents = 0.0f;
    float vibratoHz = 5.5f;
    float vibratoDelay = 0.25f;  // s before the vibrato fades in, so short notes stay straight

    // Low-pass filter (Synth, Fm after the carrier). The cutoff follows the key and an envelope.
    float cutoffHz = 18000.0f;
    float keyTrack = 0.0f;       // 1: the cutoff moves an octave per octave of pitch (from middle C)
    float resonance = 0.707f;    // q; 0.707 is flat
    float envOctaves = 0.0f;     // octaves above the cutoff at the envelope's peak
    float filterDecay = 0.2f;    // s, time constant back toward the sustain
    float filterSustain = 0.0f;  // 0..1 of envOctaves held while the note is held
    bool fourPole = false;       // 24 dB/octave: darker, more synth-like than 12 dB

    // FM (Fm): carrier at the note, modulator at `fmRatio` times it, index falling with fmDecay.
    float fmRatio = 1.0f;
    float fmIndex = 0.0f;        // modulation index at the attack
    float fmIndexSustain = 0.0f; // index left once it has decayed
    float fmDecay = 0.3f;        // s

    // Amplitude envelope. sustain 0 makes a decaying note (pluck, piano); the release runs after
    // the held length ends.
    float attack = 0.003f;  // s; a few ms at least, so no note starts with a click
    float decay = 0.2f;     // s, time constant toward the sustain level
    float sustain = 1.0f;   // 0..1
    float release = 0.08f;  // s to silence after the note is let go

    float drive = 0.0f;     // soft saturation before the filter: 0 clean, 1-3 growl (keep pulses
                            // square under it: a driven narrow pulse is lopsided and leaves DC)
    float level = 1.0f;     // output scale, so patches sit at similar loudness
    // Rendered and kept at 24 kHz, the mixer interpolating between samples: for tonal voices with
    // nothing much above 8 kHz (pads, basses), at half the memory and half the rendering.
    bool halfRate = false;

    // Drum voices read these (each voice's use is in note_renderer.cpp).
    float toneHz = 0.0f;     // body pitch; 0 uses the note's pitch
    float sweep = 0.0f;      // octaves the body pitch falls from at the hit
    float sweepTime = 0.03f; // s, time constant of that fall
    float hitDecay = 0.3f;   // s, time constant of the body
    float noiseDecay = 0.15f;// s, time constant of the noise part
    float noiseHz = 4000.0f; // centre of the noise band
    float tail = 0.0f;       // level of a longer, quieter room tail (snare, clap)
};

}  // namespace Kestrel::Content::Sound
