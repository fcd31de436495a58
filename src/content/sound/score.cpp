/*
 * Collects notes timed in 16th steps and turns them into frame-timed events that point into a
 * table of shared sounds. AddPatch comes first, because Note checks its patch index and reads the
 * patch. Note files each use under a key and keeps it pending; Finish settles lengths and gains
 * once all notes are in, since a later note can still lengthen a key.
 */
#include "content/sound/score.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/sound/note_renderer.h"
#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

bool IsTonal(Voice v) { return v == Voice::Synth || v == Voice::Fm; }

}  // namespace

// A quarter note lasts 60 / bpm seconds, so a 16th lasts 15 / bpm: 0.125 s at 120 bpm.
ScoreWriter::ScoreWriter(double bpm, std::uint64_t seed) : stepFrames_(kRate * 15.0 / bpm) {
    if (!(bpm > 0.0)) throw std::invalid_argument("ScoreWriter: the tempo must be above 0 bpm");
    score_.seed = seed;
}

int ScoreWriter::AddPatch(const Patch& patch) {
    score_.patches.push_back(patch);
    return static_cast<int>(score_.patches.size()) - 1;
}

void ScoreWriter::Note(int patch, double step, double steps, int pitch, float gain, float pan, int layer) {
    if (patch < 0 || patch >= static_cast<int>(score_.patches.size()))
        throw std::out_of_range("ScoreWriter::Note: add the patch with AddPatch before writing notes for it");
    if (gain <= 0.0f || step < 0.0) return;
    const Patch& p = score_.patches[static_cast<std::size_t>(patch)];
    const int gate = std::max(1, static_cast<int>(std::lround(steps * stepFrames_)));
    pitch = std::clamp(pitch, 0, 127);
    layer = std::clamp(layer, 0, kBrightnessLayers - 1);
    // Tonal notes share one rendering per pitch and layer (held as long as the longest use);
    // a riser's sweep spans its held length, so each length is its own sound.
    const int keyGate = p.voice == Voice::Riser ? gate : 0;
    // A new key's index is the table's size before the push, so the push must follow at once for
    // them to agree.
    auto [it, added] = keyIndex_.try_emplace({patch, pitch, layer, keyGate}, static_cast<int>(score_.keys.size()));
    if (added) score_.keys.push_back(NoteKey{patch, pitch, layer, gate, 0, SecondsToFrames(p.release)});
    NoteKey& key = score_.keys[static_cast<std::size_t>(it->second)];
    key.gateFrames = std::max(key.gateFrames, gate);
    std::int64_t start = std::llround(step * stepFrames_);
    if (RateDivisor(p) == 2) start &= ~std::int64_t{1};  // a half-rate note's samples sit on even frames
    pending_.push_back(Pending{start, it->second, gate, gain, std::clamp(pan, -1.0f, 1.0f)});
}

Score ScoreWriter::Finish(double steps, float masterGain) && {
    score_.lengthFrames = static_cast<std::int64_t>(std::llround(steps * stepFrames_));
    // No gate can grow any more, so lengths are final before the events copy them.
    for (NoteKey& key : score_.keys) key.frames = NoteFrames(score_.patches[static_cast<std::size_t>(key.patch)], key.gateFrames);
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.start < b.start; });
    score_.events.reserve(pending_.size());
    for (const Pending& n : pending_) {
        if (n.start >= score_.lengthFrames) continue;
        const NoteKey& key = score_.keys[static_cast<std::size_t>(n.key)];
        const Patch& p = score_.patches[static_cast<std::size_t>(key.patch)];
        NoteEvent e;
        e.start = n.start;
        e.key = n.key;
        e.frames = key.frames;
        e.gateFrames = key.frames;
        // With a key of gate 24000, release 4000 and 28000 frames, a note of gate 12000 fades out
        // by 16000. If the fade would not end before the rendering does, the note plays whole.
        if (IsTonal(p.voice) && n.gate < key.gateFrames && n.gate + key.releaseFrames < key.frames) {
            e.gateFrames = n.gate;
            e.fadeEnd = n.gate + key.releaseFrames;
            e.frames = e.fadeEnd;
        }
        e.halfRate = RateDivisor(p) == 2;
        // An even count gains 2 and an odd one 3: 100 becomes 102, 101 becomes 104.
        if (e.halfRate) e.frames += 2 + (e.frames & 1);  // up to the even frame past the last sample
        // Equal-power pan, unity at the centre.
        const float angle = (n.pan + 1.0f) * kPi * 0.25f;
        // Pan 0 gives 45 degrees, where cosine and sine are both 0.7071 and the factor restores 1;
        // full left gives 1.414 and 0.
        e.gainL = n.gain * masterGain * std::cos(angle) * 1.41421356f;
        e.gainR = n.gain * masterGain * std::sin(angle) * 1.41421356f;
        score_.longestEventFrames = std::max(score_.longestEventFrames, e.frames);
        score_.events.push_back(e);
    }
    pending_.clear();
    // The score is moved out, so the writer is spent after this.
    return std::move(score_);
}

}  // namespace Kestrel::Content::Sound
