// A piece of music as the sampler plays it: the distinct notes it needs (each rendered once, when
// first heard) and every event that plays one of them at a time, a length and a stereo gain.
// ScoreWriter collects notes in musical time (16th-note steps) and turns them into this form.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "content/sound/patch.h"

namespace Kestrel::Content::Sound {

// One distinct sound: a patch at a pitch and brightness layer, rendered held for `gateFrames`
// (the longest any event holds it), `frames` long in all.
struct NoteKey {
    int patch = 0;
    int pitch = 60;
    int layer = 3;
    int gateFrames = 0;
    int frames = 0;
    int releaseFrames = 0;  // the patch's release, for events that let go before gateFrames
};

struct NoteEvent {
    std::int64_t start = 0;  // frame; even for a half-rate note, whose samples fall on even frames
    int key = 0;
    int gateFrames = 0;      // held this long; below the key's gate the mixer fades it out early
    int frames = 0;          // frames it touches, from start
    int fadeEnd = 0;         // with an early release: the frame (from start) the fade reaches 0
    float gainL = 0.0f, gainR = 0.0f;
    bool halfRate = false;
    bool earlyRelease() const { return fadeEnd > 0; }
};

struct Score {
    std::vector<Patch> patches;
    std::vector<NoteKey> keys;
    std::vector<NoteEvent> events;  // by start frame; events sharing a frame keep their writing order
    std::int64_t lengthFrames = 0;
    int longestEventFrames = 0;
    std::uint64_t seed = 0;
};

class ScoreWriter {
public:
    // `bpm` quarter notes a minute; a step is a 16th note. `seed` varies every note's noise.
    ScoreWriter(double bpm, std::uint64_t seed);

    int AddPatch(const Patch& patch);
    // A note of `patch` at `step` (16ths from the start, fractions allowed) held `steps`, at
    // `pitch` (MIDI), `gain` (linear) and `pan` (-1 left .. 1 right, equal power).
    void Note(int patch, double step, double steps, int pitch, float gain, float pan, int layer);

    double stepFrames() const { return stepFrames_; }
    // The score, `steps` long; every gain scaled by `masterGain`. Notes past the end are dropped.
    Score Finish(double steps, float masterGain) &&;

private:
    struct Pending {
        std::int64_t start;
        int key;
        int gate;
        float gain, pan;
    };
    double stepFrames_;
    Score score_;
    std::map<std::tuple<int, int, int, int>, int> keyIndex_;
    std::vector<Pending> pending_;
};

}  // namespace Kestrel::Content::Sound
