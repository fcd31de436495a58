// Inside the audio service: one playing of one clip (a source's clip, or one of its one-shots).
//
// The play position is counted here, in frames of the clip, from the frames the mix advances by
// (times pitch): the same count whether the voice is heard or not, so positions agree between a
// silent run and a rendered one, and reads and seeks never ask the library. A voice is heard
// through an AL source while the mixer exists, it is audible (a gain above 0) and the library has a
// source to spare; otherwise it is virtual (it plays on in the count and is picked up where it
// stands when it is heard again).
//
// Never a click: a voice that stops, pauses or jumps hands its AL source to the host as a tail
// that fades to silence over the next block (a gain fade for a buffer; a ramp rendered into the
// queue for a stream), and the replacement fades in (the library does that for a buffer started
// past its first frame; a stream that starts past its start gets a ramp). A stream's jump is one
// splice in its own queue, cross-faded over kSpliceFrames.
//
// A stream keeps kStreamMargin frames queued beyond what the coming block plays, so the library
// never runs dry between frames: that margin (5 ms) is a stream's only delay.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/al_buffer_queue.h"
#include "platform/audio/audio_clip.h"

namespace Kestrel::Engine {

class AlMixer;

// What the owner of a voice wants of it this frame.
struct VoiceParams {
    float gain = 1;       // amplitude factor, everything included
    float pitch = 1;      // playback speed factor
    bool loop = false;
    bool spatial = false;  // false: flat, at the listener
    float position[3] = {0, 0, 0};  // in the library's axes (x right, y up, -z ahead)
    float minDistance = 1, maxDistance = 500;
};

struct VoiceTail {
    unsigned source = 0;
    std::shared_ptr<AudioClip> clip;  // keeps an uploaded buffer alive while it fades
    AlBufferQueue buffers;  // a stream's queue
    bool stream = false;
    int renders = 0;
};

// What voices need of the mixer: the AL names, uploaded buffers, scratch space, the fading tails.
class VoiceHost {
public:
    static constexpr int kStreamChunk = 2048;  // frames per queued stream buffer at most
    static constexpr int kStreamMargin = 256;  // frames queued beyond each block
    static constexpr int kSpliceFrames = 256;  // 5.3 ms: long enough to hide a jump, short enough to keep a beat

    explicit VoiceHost(AlMixer& mixer);
    ~VoiceHost();
    VoiceHost(const VoiceHost&) = delete;
    VoiceHost& operator=(const VoiceHost&) = delete;

    AlMixer& mixer() { return mixer_; }
    // The clip's samples as an AL buffer, uploaded on first use; 0 when the library has no room.
    unsigned StaticBuffer(const std::shared_ptr<AudioClip>& clip);
    void AddTail(VoiceTail tail) { tails_.push_back(std::move(tail)); }
    // After each rendered block: tails that have faded go back to the pools.
    void ReleaseFadedTails();
    std::size_t tailCount() const { return tails_.size(); }

    std::vector<float> scratchA, scratchB;

private:
    struct Upload {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    void ReleaseTail(VoiceTail& tail);

    AlMixer& mixer_;
    std::vector<VoiceTail> tails_;
    std::unordered_map<std::uint64_t, Upload> uploads_;
};

class AudioVoice {
public:
    AudioVoice(std::shared_ptr<AudioClip> clip, double startFrame, float volumeScale);
    AudioVoice(AudioVoice&& other) noexcept;
    AudioVoice& operator=(AudioVoice&& other) noexcept;
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;
    ~AudioVoice() = default;  // an attached voice must be Detach()ed first

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    double position() const { return position_; }  // frames of the clip
    double seconds() const;
    void Seek(double frame);
    bool ended() const { return ended_; }
    bool attached() const { return source_ != 0; }
    bool paused = false;
    float volumeScale = 1;

    // Before the block of `frames` is rendered; `host` null when nothing is rendered.
    void Prepare(VoiceHost* host, const VoiceParams& params, int frames);
    // After it: the position moves on, the end of a clip that does not loop is noticed, and a
    // stream's played buffers are taken back.
    void Advance(VoiceHost* host, const VoiceParams& params, int frames);
    // Lets go of the AL source with a fade (stop, pause, end, or the owner going away).
    void Detach(VoiceHost* host);

private:
    void Attach(VoiceHost& host, const VoiceParams& params);
    void Apply(const VoiceParams& params, bool force);
    void Refill(VoiceHost& host, const VoiceParams& params, int frames);
    void Splice(VoiceHost& host, const VoiceParams& params);
    void UnqueuePlayed(VoiceHost& host);
    // Renders `count` frames of the stream from `first`, wrapping when `loop`, silence past the
    // end otherwise; returns the frame after the last one rendered.
    std::int64_t RenderStream(std::int64_t first, int count, bool loop, float* out);
    void Queue(VoiceHost& host, const float* samples, int count);
    double Step(const VoiceParams& params) const;

    std::shared_ptr<AudioClip> clip_;
    const AudioClip::Data* data_ = nullptr;
    double position_ = 0;
    bool ended_ = false;
    bool seekPending_ = false;

    unsigned source_ = 0;
    float flatMonoGain_ = 1;  // the mixer's lift for a flat mono clip
    VoiceParams sent_;  // what the AL source was last told
    // Streams only.
    AlBufferQueue queued_;
    std::int64_t writeHead_ = 0;  // next frame of the clip to queue
    bool writeEnded_ = false;     // a clip that does not loop has been queued to its end
    bool rampIn_ = false;         // the next queued frames fade in
    bool heard_ = false;          // has had an AL source: coming back, it fades in wherever it is
};

}  // namespace Kestrel::Engine
