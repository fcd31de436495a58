/*
 * Turns short text notation (chord names, one-bar grids, melody tokens) into timed notes for a
 * score writer. Chords fills a table of half bars that the bass, pad, arpeggio and power-chord
 * parts read through ChordAt, so a bar's chords must be written before those parts; hits and
 * melodies need none. Every part ends in Play, which turns velocity into gain and a layer.
 * Unreadable text throws std::invalid_argument, and notes already played from the same text stay
 * in the writer. Finish hands the score over and comes last.
 */
#include "content/sound/arranger.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

// Time is counted in steps from the start of the piece, so bar 2 begins at step 32 and a half bar
// is 8 steps.
constexpr int kStepsPerBar = 16;

// The remainder of a negative number is negative in C++, hence the second step: -1 gives 11, not
// -1.
int Mod12(int x) { return ((x % 12) + 12) % 12; }

// The lowest pitch >= low of pitch class pc.
int PitchAtOrAbove(int pc, int low) { return low + Mod12(pc - low); }

std::invalid_argument Bad(std::string_view what, std::string_view token) {
    return std::invalid_argument(std::string(what) + " '" + std::string(token) + "'");
}

// Semitones above C, or -1 for anything else. Only capitals are note letters, which leaves 'b'
// free to mean a flat.
int LetterClass(char c) {
    switch (c) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

// Reads "C", "F#", "Bb" from the front of `s`; returns the pitch class and consumes it.
int ReadPitchClass(std::string_view& s, std::string_view whole) {
    // `whole` is the full name, used only for the error message, since `s` may already be partly
    // consumed.
    if (s.empty() || LetterClass(s[0]) < 0) throw Bad("not a note or chord name:", whole);
    int pc = LetterClass(s[0]);
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '#' || s[0] == 'b')) {
        pc += s[0] == '#' ? 1 : -1;
        s.remove_prefix(1);
    }
    // Wraps the accidentals at the ends of the octave: Cb is 0 - 1 and becomes 11, B# is 11 + 1
    // and becomes 0.
    return Mod12(pc);
}

// Zero stands for an unknown character; the grid parts that call this throw on it.
float HitVelocity(char c) {
    switch (c) {
        case 'X': return 1.0f;
        case 'x': return 0.8f;
        case 'o': return 0.55f;
        case 'g': return 0.3f;
        default: return 0.0f;
    }
}

// Calls f(slot, lengthInSlots, character) for every note of a grid, a note lasting until the next
// non-'-' character.
template <typename F>
void ForEachNote(std::string_view grid, F&& f) {
    // Spaces and bar lines are only for the reader and go before slots are counted: "x--- x---"
    // has 8 slots, with notes at 0 and 4 lasting 4 slots each.
    std::string g;
    for (char c : grid)
        if (c != ' ' && c != '|') g.push_back(c);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // A '-' met here either belongs to a note whose length already counts it or has no note
        // before it to extend, so it starts nothing.
        if (g[i] == '.' || g[i] == '-') continue;
        std::size_t len = 1;
        while (i + len < g.size() && g[i + len] == '-') ++len;
        // The third argument is the grid's slot count, from which the caller gets the slot width:
        // 16 slots are one step each, 8 are two, and 12 give triplets of 4/3 step.
        f(static_cast<int>(i), static_cast<int>(len), static_cast<int>(g.size()), g[i]);
    }
}

// The tokens are views into `s`, so the text must outlive them. Runs of separators produce no
// empty tokens.
std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '|')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\n' && s[j] != '|') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

// Reads the root, then an optional bass after a slash, and takes what lies between as the quality.
// "Am7/G" gives root 9, intervals 0, 3, 7, 10 and bass 7; without a slash the bass is the root.
// Intervals are semitones above the root.
Chord ParseChord(std::string_view name) {
    std::string_view s = name;
    Chord c;
    c.root = ReadPitchClass(s, name);
    c.bass = c.root;
    std::string_view quality = s;
    const std::size_t slash = s.find('/');
    if (slash != std::string_view::npos) {
        quality = s.substr(0, slash);
        std::string_view bass = s.substr(slash + 1);
        c.bass = ReadPitchClass(bass, name);
        if (!bass.empty()) throw Bad("unreadable chord bass in", name);
    }
    if (quality.empty()) c.intervals = {0, 4, 7};
    else if (quality == "m") c.intervals = {0, 3, 7};
    else if (quality == "7") c.intervals = {0, 4, 7, 10};
    else if (quality == "m7") c.intervals = {0, 3, 7, 10};
    else if (quality == "maj7") c.intervals = {0, 4, 7, 11};
    else if (quality == "sus2") c.intervals = {0, 2, 7};
    else if (quality == "sus4") c.intervals = {0, 5, 7};
    else if (quality == "add9") c.intervals = {0, 2, 4, 7};
    else if (quality == "madd9") c.intervals = {0, 2, 3, 7};
    else if (quality == "5") c.intervals = {0, 7};
    else if (quality == "dim") c.intervals = {0, 3, 6};
    else if (quality == "6") c.intervals = {0, 4, 7, 9};
    else throw Bad("unknown chord quality in", name);
    return c;
}

// Gives the note number with C4 at 60: (4 + 1) * 12 + 0. Bb3 is 4 * 12 + 10 = 58, and C-1 is 0.
int ParseNote(std::string_view name) {
    if (name.empty() || LetterClass(name[0]) < 0) throw Bad("not a note name:", name);
    // Sharps and flats move the letter's pitch, even across the octave line (B#3 is C4).
    int semis = LetterClass(name[0]);
    std::string_view s = name.substr(1);
    if (!s.empty() && (s[0] == '#' || s[0] == 'b')) {
        semis += s[0] == '#' ? 1 : -1;
        s.remove_prefix(1);
    }
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) throw Bad("a note needs an octave:", name);
    int octave = 0;
    for (char c : s) {
        if (c < '0' || c > '9') throw Bad("unreadable octave in", name);
        octave = octave * 10 + (c - '0');
    }
    return ((negative ? -octave : octave) + 1) * 12 + semis;
}

Arranger::Arranger(double bpm, std::uint64_t seed) : writer_(bpm, seed) {}

// Decibels become a linear gain here once, so the parts can scale an instrument's gain by plain
// multiplication.
Instrument Arranger::Add(const Patch& patch, float gainDb, float pan, bool dynamic) {
    return Instrument{writer_.AddPatch(patch), DbToGain(gainDb), pan, dynamic};
}

void Arranger::Chords(int bar, std::string_view chords) {
    // Two table entries per bar: bar 3 starts at entry 6.
    std::size_t half = static_cast<std::size_t>(bar) * 2;
    for (std::string_view token : Tokens(chords)) {
        // "Am,F" puts Am in the first half of the bar and F in the second; a token without a comma
        // fills both halves.
        const std::size_t comma = token.find(',');
        const Chord first = ParseChord(token.substr(0, comma));
        const Chord second = comma == std::string_view::npos ? first : ParseChord(token.substr(comma + 1));
        // Grows the table but never shrinks it, so bars may be written in any order and written
        // again. ChordAt treats an entry without intervals as unwritten.
        if (halfBars_.size() < half + 2) halfBars_.resize(half + 2);
        halfBars_[half] = first;
        halfBars_[half + 1] = second;
        half += 2;
    }
}

// Finds the half bar that holds the step: step 20 gives floor(20 / 8) = 2, the first half of bar
// 1. Steps before the start count as the first half bar. Parts ask once per note, at its start, so
// a held note keeps its chord across a change.
const Chord& Arranger::ChordAt(double step) const {
    const auto half = static_cast<std::size_t>(std::max(0.0, std::floor(step / (kStepsPerBar / 2))));
    if (half >= halfBars_.size() || halfBars_[half].intervals.empty())
        throw std::logic_error("Arranger: no chord written for bar " + std::to_string(half / 2) +
                               "; call Chords for it before the parts that follow the harmony");
    return halfBars_[half];
}

void Arranger::Play(const Instrument& inst, double step, double steps, int pitch, float velocity) {
    // A dynamic instrument picks one of four layers by velocity: 0.3 gives 1, 0.55 and 0.8 give 2,
    // 1.0 gives 3. Others stay on layer 3, and velocity scales the gain in both cases.
    const int layer = inst.dynamic ? std::clamp(static_cast<int>(std::lround(velocity * 3.0f)), 0, 3) : 3;
    writer_.Note(inst.patch, step, steps, pitch, inst.gain * velocity, inst.pan, layer);
}

void Arranger::Echoed(const Instrument& inst, double step, double steps, int pitch, float velocity, const Echo& echo) {
    Play(inst, step, steps, pitch, velocity);
    float g = 1.0f;
    for (int r = 1; r <= echo.repeats && echo.feedback > 0.0f; ++r) {
        // Each repeat is quieter by the same factor: feedback 0.5 gives gains of 0.5, 0.25, 0.125.
        // The velocity passed on is unchanged, so repeats keep the layer of the first note.
        g *= echo.feedback;
        Instrument side = inst;
        // Odd repeats go to one side of the instrument's own pan and even ones to the other.
        side.pan = std::clamp(inst.pan + (r % 2 == 1 ? -echo.spread : echo.spread), -1.0f, 1.0f);
        side.gain = inst.gain * g;
        // A repeat lasts no longer than the delay, so it ends by the time the next one starts.
        Play(side, step + echo.delaySteps * r, std::min(steps, echo.delaySteps), pitch, velocity);
    }
}

// Every hit has the same pitch; the character sets only how hard it is.
void Arranger::Hits(const Instrument& inst, int bar, std::string_view grid, int pitch) {
    const double base = static_cast<double>(bar) * kStepsPerBar;
    ForEachNote(grid, [&](int slot, int len, int slots, char c) {
        const double slotSteps = static_cast<double>(kStepsPerBar) / slots;
        const float v = HitVelocity(c);
        if (v <= 0.0f) throw Bad("unknown hit character in grid", grid);
        Play(inst, base + slot * slotSteps, len * slotSteps, pitch, v);
    });
}

void Arranger::Bass(const Instrument& inst, int bar, std::string_view grid, int low) {
    const double base = static_cast<double>(bar) * kStepsPerBar;
    ForEachNote(grid, [&](int slot, int len, int slots, char c) {
        const double slotSteps = static_cast<double>(kStepsPerBar) / slots;
        const double step = base + slot * slotSteps;
        const Chord& ch = ChordAt(step);
        // Root and bass are each placed in the octave from `low` to `low` + 11. They differ only
        // for slash chords: 'R', 'r', 'O' and 'L' follow the bass, the digits follow the root.
        const int root = PitchAtOrAbove(ch.root, low);
        const int bass = PitchAtOrAbove(ch.bass, low);
        // Takes the chord's first interval within the range, so a digit fits the chord's quality:
        // '3' is 3 semitones over Am and 5 over a sus4, '5' is 6 over a dim. The fallback serves
        // chords with nothing there, such as '7' over a plain triad.
        auto interval = [&](int lo, int hi, int fallback) {
            for (int i : ch.intervals)
                if (i >= lo && i <= hi) return i;
            return fallback;
        };
        int pitch;
        float v = 0.8f;
        switch (c) {
            case 'R': pitch = bass; v = 0.95f; break;
            case 'r': pitch = bass; v = 0.65f; break;
            case 'O': pitch = bass + 12; break;
            case 'L': pitch = bass - 12; break;
            case '5': pitch = root + interval(6, 8, 7); break;
            case '3': pitch = root + interval(2, 5, 4); break;
            case '7': pitch = root + interval(9, 11, 10); break;
            default: throw Bad("unknown bass character in grid", grid);
        }
        Play(inst, step, len * slotSteps, pitch, v);
    });
}

void Arranger::Pad(const Instrument& inst, int bar, std::string_view grid, int center, int voices) {
    const double base = static_cast<double>(bar) * kStepsPerBar;
    ForEachNote(grid, [&](int slot, int len, int slots, char c) {
        const double slotSteps = static_cast<double>(kStepsPerBar) / slots;
        const double step = base + slot * slotSteps;
        const float v = HitVelocity(c);
        if (v <= 0.0f) throw Bad("unknown pad character in grid", grid);
        const Chord& ch = ChordAt(step);
        std::vector<int> pitches;
        // Folds each tone into the octave from `center` - 6 to `center` + 5, which keeps
        // successive chords close together. C around 60 becomes 55, 60, 64, with the G at the
        // bottom.
        for (int i : ch.intervals) pitches.push_back(PitchAtOrAbove(ch.root + i, center - 6));
        std::sort(pitches.begin(), pitches.end());
        pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
        // Searching from an octave below the lowest tone always lands under that tone, so the list
        // stays sorted. For the C chord above, the search starts at 43 and finds 48.
        if (voices >= 4) pitches.insert(pitches.begin(), PitchAtOrAbove(ch.bass, pitches.front() - 12));
        static constexpr float kSpread[] = {0.0f, -0.35f, 0.35f, -0.15f, 0.15f, -0.25f};
        for (std::size_t k = 0; k < pitches.size(); ++k) {
            Instrument voice = inst;
            voice.pan = std::clamp(inst.pan + kSpread[k % 6], -1.0f, 1.0f);
            // Dividing by the square root of the count keeps the summed power about equal for
            // small and large chords: four notes play at half gain each.
            voice.gain = inst.gain / std::sqrt(static_cast<float>(pitches.size()));
            Play(voice, step, len * slotSteps, pitches[k], v);
        }
    });
}

// A digit picks a chord tone counted upward from `base`, starting at 0: over C with `base` 60, the
// digits 0 to 3 play 60, 64, 67 and 72.
void Arranger::Arp(const Instrument& inst, int bar, std::string_view grid, int base) {
    const double start = static_cast<double>(bar) * kStepsPerBar;
    ForEachNote(grid, [&](int slot, int len, int slots, char c) {
        if (c < '0' || c > '9') throw Bad("unknown arpeggio character in grid", grid);
        const double slotSteps = static_cast<double>(kStepsPerBar) / slots;
        const double step = start + slot * slotSteps;
        const Chord& ch = ChordAt(step);
        std::vector<int> tones;
        for (int p = base; tones.size() < 12 && p < base + 48; ++p)
            for (int i : ch.intervals)
                if (Mod12(p - ch.root - i) == 0) {
                    tones.push_back(p);
                    break;
                }
        Play(inst, step, len * slotSteps, tones[static_cast<std::size_t>(c - '0')], 0.8f);
    });
}

void Arranger::Power(const Instrument& inst, int bar, std::string_view grid, int low) {
    const double base = static_cast<double>(bar) * kStepsPerBar;
    ForEachNote(grid, [&](int slot, int len, int slots, char c) {
        const double slotSteps = static_cast<double>(kStepsPerBar) / slots;
        const double step = base + slot * slotSteps;
        const float v = HitVelocity(c);
        if (v <= 0.0f) throw Bad("unknown power-chord character in grid", grid);
        const int root = PitchAtOrAbove(ChordAt(step).root, low);
        // Root, fifth and octave whatever the chord's quality; a slash bass is ignored too.
        static constexpr int kIntervals[] = {0, 7, 12};
        static constexpr float kPans[] = {0.0f, -0.3f, 0.3f};
        for (int k = 0; k < 3; ++k) {
            Instrument voice = inst;
            voice.pan = std::clamp(inst.pan + kPans[k], -1.0f, 1.0f);
            // Three voices at 0.58 have about the power of one at full gain: 3 * 0.58 * 0.58 is
            // about 1.01.
            voice.gain = inst.gain * 0.58f;
            Play(voice, step, len * slotSteps, root + kIntervals[k], v);
        }
    });
}

// Plays tokens of the form name:steps one after another, so "A4:4 r:2 C5:2!" fills 8 steps. The
// returned step is where the last token ends, so a caller can tell how far the line reaches.
double Arranger::Melody(const Instrument& inst, int bar, std::string_view tokens, const Echo& echo, int transpose) {
    double step = static_cast<double>(bar) * kStepsPerBar;
    for (std::string_view token : Tokens(tokens)) {
        const std::size_t colon = token.find(':');
        // Also rejects a colon with nothing after it, which the calls to back() below rely on.
        if (colon == std::string_view::npos || colon + 1 >= token.size()) throw Bad("a melody note needs :length, not", token);
        std::string_view lengthText = token.substr(colon + 1);
        // Stays negative when the token has no '!' or '~', which leaves the velocity to the beat
        // further down.
        float v = -1.0f;
        if (lengthText.back() == '!') v = 1.0f;
        if (lengthText.back() == '~') v = 0.6f;
        if (v > 0.0f) lengthText.remove_suffix(1);
        double len = 0.0;
        for (char c : lengthText) {
            if (c < '0' || c > '9') throw Bad("unreadable melody length in", token);
            len = len * 10.0 + (c - '0');
        }
        // Catches a written 0 and also a mark without digits, as in "A4:!".
        if (len <= 0.0) throw Bad("a melody note needs a length above 0:", token);
        const std::string_view name = token.substr(0, colon);
        // A rest only moves the time on.
        if (name != "r") {
            if (v < 0.0f) {
                // Strong beats a little louder, so a line phrases itself.
                const double inBar = std::fmod(step, kStepsPerBar);
                // Step 16 opens a bar and gets 0.92, step 20 falls on a beat and gets 0.85, step
                // 18 gets 0.78.
                v = inBar == 0.0 ? 0.92f : std::fmod(inBar, 4.0) == 0.0 ? 0.85f : 0.78f;
            }
            Echoed(inst, step, len, ParseNote(name) + transpose, v, echo);
        }
        step += len;
    }
    return step;
}

// Places one note by absolute step and pitch, with no grid or chord involved.
void Arranger::Note(const Instrument& inst, double step, double steps, int pitch, float velocity) {
    Play(inst, step, steps, pitch, velocity);
}

// Callable only on an rvalue because it moves the writer out; the arranger takes no more notes
// after it. The length is given in bars and passed on in steps.
Score Arranger::Finish(int bars, float masterDb) && {
    return std::move(writer_).Finish(static_cast<double>(bars) * kStepsPerBar, DbToGain(masterDb));
}

}  // namespace Kestrel::Content::Sound
