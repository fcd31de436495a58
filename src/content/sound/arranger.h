// Writes music in the terms a track's file reads best in: instruments with a level and a place in
// the stereo field, a chord per bar (or half bar), and bars of parts written as short strings.
//
//   Chords   "Am F C G"                 one per bar; "F,G" splits a bar into halves. Root A-G with
//                                       # or b, then m, 7, m7, maj7, sus2, sus4, add9, 5 or dim,
//                                       and an optional /bass: "C/G".
//   Hits     "x...x...x...x..."         one character per equal slot of the bar (16 is 16ths, 12 or
//                                       24 triplets): X 1.0, x 0.8, o 0.55, g 0.3 (ghost), . rest.
//   Bass     "R.R.O.R-5.R.3.R."         chord tones: R root (or the chord's /bass), O octave up,
//                                       5 fifth, 3 third, 7 seventh, L the root an octave down;
//                                       - holds the note before; . rests. Uppercase R is accented.
//   Pad      "x---------------"         the whole chord, voiced closely around a centre pitch, so
//                                       chord changes move by small steps: x o g as in Hits, - hold.
//   Power    "x.x.x.x.x---x---"          root, fifth and octave of the chord, grid as in Pad.
//   Arp      "0123 2101 ..."            chord tones counted up from a base pitch (0 the lowest,
//                                       3 the lowest an octave up for a triad), - hold, . rest;
//                                       spaces are ignored.
//   Melody   "E5:2 A5:4 r:2 G#5:8"      note and length in 16ths (r rests); ! after the length
//                                       accents, ~ softens. Notes may cross bar lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "content/sound/score.h"

namespace Kestrel::Content::Sound {

struct Instrument {
    int patch = -1;
    float gain = 1.0f;  // linear
    float pan = 0.0f;   // -1 .. 1
    bool dynamic = false;  // velocity picks a brightness layer too (else it only sets the gain)
};

// Repeats of a note at a delay, quieter each time and alternating sides: the echo and a sense of
// space, as extra events, so nothing stateful runs over the mix.
struct Echo {
    double delaySteps = 6.0;  // a dotted 8th
    float feedback = 0.0f;    // gain of each repeat relative to the one before; 0 is no echo
    int repeats = 2;
    float spread = 0.7f;      // how far to the sides the repeats sit
};

struct Chord {
    int root = 0;                 // pitch class, C = 0
    int bass = 0;                 // pitch class of the bass note (the root unless "/x")
    std::vector<int> intervals;  // semitones above the root, ascending, starting with 0
};

// Parses a chord name ("F#m7", "C/G", "Esus4"); throws std::invalid_argument naming the token.
Chord ParseChord(std::string_view name);
// MIDI note of a name such as "C4" (60), "G#5", "Bb3"; throws std::invalid_argument.
int ParseNote(std::string_view name);

class Arranger {
public:
    Arranger(double bpm, std::uint64_t seed);

    Instrument Add(const Patch& patch, float gainDb, float pan, bool dynamic = false);

    // Chords for consecutive bars from `bar` (see the header comment).
    void Chords(int bar, std::string_view chords);
    const Chord& ChordAt(double step) const;

    void Hits(const Instrument& inst, int bar, std::string_view grid, int pitch = 60);
    // `low` is the lowest pitch the root may take; the root sits in the octave from there.
    void Bass(const Instrument& inst, int bar, std::string_view grid, int low);
    // `center` is the pitch the voicing gathers around; `voices` 3 or 4 (4 adds the root below).
    void Pad(const Instrument& inst, int bar, std::string_view grid, int center, int voices = 3);
    void Arp(const Instrument& inst, int bar, std::string_view grid, int base);
    // Power chords: the chord's root (from `low` up), its fifth and its octave, whatever the
    // chord's quality; grid as in Pad.
    void Power(const Instrument& inst, int bar, std::string_view grid, int low);
    // Returns the step after the last note, for checking that a line fills its bars.
    double Melody(const Instrument& inst, int bar, std::string_view tokens, const Echo& echo = {}, int transpose = 0);
    // One note outside any grid (a riser, a crash on a downbeat): start step and length in 16ths.
    void Note(const Instrument& inst, double step, double steps, int pitch, float velocity = 0.8f);

    double stepFrames() const { return writer_.stepFrames(); }
    Score Finish(int bars, float masterDb) &&;

private:
    void Play(const Instrument& inst, double step, double steps, int pitch, float velocity);
    void Echoed(const Instrument& inst, double step, double steps, int pitch, float velocity, const Echo& echo);

    ScoreWriter writer_;
    std::vector<Chord> halfBars_;  // the chord of each half bar
};

}  // namespace Kestrel::Content::Sound
