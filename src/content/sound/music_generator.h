// Plays a Score as a small sampler: each distinct note is rendered once, the first time it is
// about to sound, into a 16-bit mono buffer (at half rate for dark voices, whose sum is
// interpolated once per block); mixing is then a couple of multiply-adds per active
// note and sample, into planar left and right sums that a stateless soft limiter finishes.
//
// Seeking costs nothing extra: the events that sound at any frame are found by binary search
// (no event is longer than the score's longest), and each mixes from its own offset. Every sample
// adds its notes in event order however the calls are cut, so a range renders to the same bits
// played through, seeked into or cut into chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "content/sound/score.h"
#include "platform/audio/sample_generator.h"

namespace Kestrel::Content::Sound {

class MusicGenerator final : public Engine::SampleGenerator {
public:
    explicit MusicGenerator(Score score);

    int channels() const override { return 2; }
    std::int64_t lengthFrames() const override { return score_.lengthFrames; }
    // Frames outside 0..lengthFrames() render as silence.
    void Render(std::int64_t first, int count, float* out) override;

    // What the rendered notes take now (they stay until the generator goes), and how many.
    std::size_t noteBytes() const { return noteBytes_; }
    int renderedNotes() const { return renderedNotes_; }
    const Score& score() const { return score_; }

    // Ahead of what it is asked for, each Render call prepares notes about to start, up to
    // this many frames of note audio a call, so a section's first bar costs no more than others.
    static constexpr int kWarmFramesPerCall = 24000;
    static constexpr int kWarmAheadFrames = 96000;  // 2 s
    // The limiter passes the mix unchanged up to -6 dBFS and never lets it reach -1 dBFS.
    static constexpr float kLimiterKnee = 0.5f;
    static constexpr float kLimiterCeiling = 0.885f;

private:
    struct NoteBuffer {
        std::vector<std::int16_t> pcm;
        float scale = 0.0f;  // pcm value 1 in linear amplitude
        bool ready = false;
    };

    void Seek(std::int64_t frame);
    const NoteBuffer& Buffer(int key);
    void MixBlock(std::int64_t first, int count);
    void WarmAhead(std::int64_t from);

    Score score_;
    std::vector<NoteBuffer> buffers_;
    std::vector<std::size_t> active_;  // event indices that may sound in the current call, in order
    std::size_t next_ = 0;             // first event not yet admitted
    std::size_t warm_ = 0;             // first event whose note WarmAhead has not yet looked at
    std::int64_t cursor_ = -1;         // frame a continuing call starts at
    std::vector<float> left_, right_, halfLeft_, halfRight_;
    std::vector<float> scratch_;  // a note being rendered, before it is kept as 16 bits
    std::size_t noteBytes_ = 0;
    int renderedNotes_ = 0;
};

}  // namespace Kestrel::Content::Sound
