#include "platform/audio/audio_voice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/al_mixer.h"

namespace Kestrel::Engine {

namespace {

// A stream tail that still plays after this many blocks is stopped outright (its ramp has long
// been heard; only a stalled library would keep it).
constexpr int kMaxTailRenders = 30;
// Generated samples beyond this are taken as a fault of the generator and silenced, before they
// can poison the library's filters.
constexpr float kWildSample = 4.0f;

// 0 to 1 over `n` frames along a raised cosine, which starts and ends without a corner.
float Ramp(int i, int n) { return 0.5f - 0.5f * std::cos(3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n)); }

// Silences wild samples (NaN included: it compares false). A select in fixed runs, so that the
// compiler makes vector code of it: the scan touches every streamed sample.
void Sanitise(float* __restrict x, int count) {
    constexpr int kRun = 8;
    int i = 0;
    for (; i + kRun <= count; i += kRun)
        for (int j = 0; j < kRun; ++j) x[i + j] = std::fabs(x[i + j]) <= kWildSample ? x[i + j] : 0.0f;
    for (; i < count; ++i) x[i] = std::fabs(x[i]) <= kWildSample ? x[i] : 0.0f;
}

ALenum Format(int channels) { return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32; }

}  // namespace

// ---------------------------------------------------------------- host

VoiceHost::VoiceHost(AlMixer& mixer) : mixer_(mixer) {
    scratchA.resize(static_cast<std::size_t>(kStreamChunk) * 2);
    scratchB.resize(static_cast<std::size_t>(kStreamChunk) * 2);
}

VoiceHost::~VoiceHost() {
    mixer_.MakeCurrent();
    for (VoiceTail& tail : tails_) ReleaseTail(tail);
    for (auto& [id, upload] : uploads_) mixer_.DeleteBuffer(upload.buffer);
}

unsigned VoiceHost::StaticBuffer(const std::shared_ptr<AudioClip>& clip) {
    if (auto it = uploads_.find(clip->id()); it != uploads_.end()) return it->second.buffer;
    // Buffers of clips nobody holds any more go first (a tail holds its clip while it fades).
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.clip.expired()) {
            mixer_.DeleteBuffer(it->second.buffer);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
    const AudioClip::Data& data = clip->data();
    if (!data.buffer || data.frames <= 0) return 0;
    const unsigned buffer = mixer_.AcquireBuffer();
    if (buffer == 0) return 0;
    alGetError();
    alBufferData(buffer, Format(data.channels), data.buffer->samples.data(),
                 static_cast<ALsizei>(data.buffer->samples.size() * sizeof(float)), data.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        mixer_.ReleaseBuffer(buffer);
        return 0;
    }
    uploads_[clip->id()] = Upload{clip, buffer};
    return buffer;
}

void VoiceHost::ReleaseFadedTails() {
    for (std::size_t i = 0; i < tails_.size();) {
        VoiceTail& tail = tails_[i];
        ++tail.renders;
        bool done = !tail.stream || tail.renders >= kMaxTailRenders;
        if (!done) {
            ALint state = AL_STOPPED;
            alGetSourcei(tail.source, AL_SOURCE_STATE, &state);
            done = state != AL_PLAYING;
        }
        if (done) {
            ReleaseTail(tail);
            tails_[i] = std::move(tails_.back());
            tails_.pop_back();
        } else {
            ++i;
        }
    }
}

void VoiceHost::ReleaseTail(VoiceTail& tail) {
    mixer_.ReleaseSource(tail.source);  // stops it and empties its queue
    tail.buffers.ForEach([this](unsigned buffer) { mixer_.ReleaseBuffer(buffer); });
    tail.buffers.Clear();
    tail.source = 0;
}

// ---------------------------------------------------------------- voice

AudioVoice::AudioVoice(std::shared_ptr<AudioClip> clip, double startFrame, float scale)
    : volumeScale(scale), clip_(std::move(clip)), data_(&clip_->data()) {
    const double length = static_cast<double>(data_->frames);
    position_ = std::clamp(startFrame, 0.0, std::max(length, 0.0));
    ended_ = data_->frames <= 0 || position_ >= length;
}

AudioVoice::AudioVoice(AudioVoice&& o) noexcept
    : paused(o.paused), volumeScale(o.volumeScale), clip_(std::move(o.clip_)), data_(o.data_), position_(o.position_),
      ended_(o.ended_), seekPending_(o.seekPending_), source_(std::exchange(o.source_, 0)), flatMonoGain_(o.flatMonoGain_), sent_(o.sent_),
      queued_(std::exchange(o.queued_, {})), writeHead_(o.writeHead_),
      writeEnded_(o.writeEnded_), rampIn_(o.rampIn_), heard_(o.heard_) {}

AudioVoice& AudioVoice::operator=(AudioVoice&& o) noexcept {
    if (this == &o) return *this;
    paused = o.paused;
    volumeScale = o.volumeScale;
    clip_ = std::move(o.clip_);
    data_ = o.data_;
    position_ = o.position_;
    ended_ = o.ended_;
    seekPending_ = o.seekPending_;
    source_ = std::exchange(o.source_, 0);
    flatMonoGain_ = o.flatMonoGain_;
    sent_ = o.sent_;
    queued_ = std::exchange(o.queued_, {});
    writeHead_ = o.writeHead_;
    writeEnded_ = o.writeEnded_;
    rampIn_ = o.rampIn_;
    heard_ = o.heard_;
    return *this;
}

double AudioVoice::seconds() const { return data_->sampleRate > 0 ? position_ / data_->sampleRate : 0.0; }

void AudioVoice::Seek(double frame) {
    const double length = static_cast<double>(data_->frames);
    position_ = std::clamp(std::isfinite(frame) ? frame : 0.0, 0.0, std::max(length, 0.0));
    ended_ = data_->frames <= 0 || position_ >= length;
    seekPending_ = true;
}

double AudioVoice::Step(const VoiceParams& params) const {
    return static_cast<double>(params.pitch) * data_->sampleRate / kAudioSampleRate;
}

void AudioVoice::Prepare(VoiceHost* host, const VoiceParams& params, int frames) {
    if (!host) return;  // counted, not heard
    // Paused, or silent (a loop at volume 0, a muted group): the library would still fetch and
    // resample it every block, so it goes virtual and comes back where the count stands, faded
    // in as a gain rising from 0 would be.
    if (ended_ || paused || !(params.gain > 0.0f)) {
        Detach(host);
        seekPending_ = false;  // a voice that attaches starts where the count stands
        return;
    }
    // A buffer's jump: the old playing fades out while the new one fades in from its offset.
    if (source_ && seekPending_ && !data_->generator) Detach(host);
    if (!source_) {
        Attach(*host, params);
        if (!source_) return;  // no AL source to spare: virtual for now
    } else if (seekPending_) {
        Splice(*host, params);
    }
    seekPending_ = false;
    Apply(params, false);
    if (data_->generator) {
        Refill(*host, params, frames);
        ALint state = AL_PLAYING;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && !queued_.empty()) alSourcePlay(source_);
    }
}

void AudioVoice::Advance(VoiceHost* host, const VoiceParams& params, int frames) {
    if (ended_ || paused) return;
    position_ += frames * Step(params);
    const double length = static_cast<double>(data_->frames);
    if (position_ >= length) {
        if (params.loop && length > 0) {
            position_ = std::fmod(position_, length);
        } else {
            position_ = length;
            ended_ = true;
        }
    }
    if (ended_) Detach(host);
}

void AudioVoice::Attach(VoiceHost& host, const VoiceParams& params) {
    source_ = host.mixer().AcquireSource();
    if (source_ == 0) return;
    flatMonoGain_ = host.mixer().flatMonoGain();
    if (data_->generator) {
        writeHead_ = std::clamp<std::int64_t>(std::llround(position_), 0, std::max<std::int64_t>(data_->frames - 1, 0));
        writeEnded_ = false;
        rampIn_ = writeHead_ > 0 || heard_;
        queued_.Clear();
        heard_ = true;
        Apply(params, true);
        return;  // Prepare queues the first blocks and starts it
    }
    const unsigned buffer = host.StaticBuffer(clip_);
    if (buffer == 0) {
        host.mixer().ReleaseSource(source_);
        source_ = 0;
        return;
    }
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    // The library fades in a buffer started past its first frame; one coming back (from silence,
    // or from want of a source) at its very start, where a loop wraps, starts a frame on for it.
    const double offset = heard_ && data_->frames > 1 ? std::max(position_, 1.0) : position_;
    if (offset >= 1.0) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
    heard_ = true;
    Apply(params, true);
    alSourcePlay(source_);
}

void AudioVoice::Apply(const VoiceParams& p, bool force) {
    const bool stream = data_->generator != nullptr;
    if (force || p.spatial != sent_.spatial) {
        alSourcei(source_, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        alSourcef(source_, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
        // A flat stereo clip goes to the two channels as it is.
        alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, !p.spatial && data_->channels == 2 ? AL_TRUE : AL_FALSE);
        if (!p.spatial) alSource3f(source_, AL_POSITION, 0, 0, 0);
    }
    if (p.spatial && (force || !sent_.spatial || p.position[0] != sent_.position[0] ||
                      p.position[1] != sent_.position[1] || p.position[2] != sent_.position[2]))
        alSource3f(source_, AL_POSITION, p.position[0], p.position[1], p.position[2]);
    if (force || p.minDistance != sent_.minDistance) alSourcef(source_, AL_REFERENCE_DISTANCE, p.minDistance);
    if (force || p.maxDistance != sent_.maxDistance) alSourcef(source_, AL_MAX_DISTANCE, p.maxDistance);
    if (force || p.gain != sent_.gain || p.spatial != sent_.spatial)
        alSourcef(source_, AL_GAIN, !p.spatial && data_->channels == 1 ? p.gain * flatMonoGain_ : p.gain);
    if (force || p.pitch != sent_.pitch) alSourcef(source_, AL_PITCH, p.pitch);
    if (!stream && (force || p.loop != sent_.loop)) alSourcei(source_, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    sent_ = p;
}

void AudioVoice::Refill(VoiceHost& host, const VoiceParams& params, int frames) {
    UnqueuePlayed(host);
    if (writeEnded_ && params.loop) {  // looping switched on after the end was queued
        writeEnded_ = false;
        writeHead_ = 0;
    }
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    std::int64_t ahead = queued_.frames() - offset;
    const auto need = static_cast<std::int64_t>(std::ceil(frames * Step(params))) + VoiceHost::kStreamMargin;
    float* out = host.scratchA.data();
    while (ahead < need && !writeEnded_ && !queued_.full()) {
        const int count = static_cast<int>(std::min<std::int64_t>(VoiceHost::kStreamChunk, need - ahead));
        const std::int64_t before = writeHead_;
        writeHead_ = RenderStream(writeHead_, count, params.loop, out);
        int made = count;
        if (!params.loop && writeHead_ >= data_->frames) {
            made = static_cast<int>(data_->frames - before);
            writeEnded_ = true;
        }
        if (made <= 0) break;
        if (rampIn_) {
            const int n = std::min(made, VoiceHost::kSpliceFrames), ch = data_->channels;
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) out[i * ch + c] *= Ramp(i, n);
            rampIn_ = false;
        }
        Queue(host, out, made);
        ahead += made;
    }
}

void AudioVoice::Splice(VoiceHost& host, const VoiceParams& params) {
    // What was queued plays out (the margin), then the old stretch fades into the new one.
    constexpr int n = VoiceHost::kSpliceFrames;
    const int ch = data_->channels;
    float* from = host.scratchA.data();
    float* to = host.scratchB.data();
    if (writeEnded_)
        std::fill(from, from + n * ch, 0.0f);
    else
        RenderStream(writeHead_, n, params.loop, from);
    const std::int64_t start = std::clamp<std::int64_t>(std::llround(position_), 0, std::max<std::int64_t>(data_->frames - 1, 0));
    writeHead_ = RenderStream(start, n, params.loop, to);
    writeEnded_ = !params.loop && writeHead_ >= data_->frames;
    for (int i = 0; i < n; ++i) {
        const float w = Ramp(i, n);
        for (int c = 0; c < ch; ++c) from[i * ch + c] = from[i * ch + c] * (1.0f - w) + to[i * ch + c] * w;
    }
    rampIn_ = false;
    Queue(host, from, n);
}

void AudioVoice::Detach(VoiceHost* host) {
    if (!source_) return;
    if (!host) {  // only when the mixer went away first, with its sources
        source_ = 0;
        return;
    }
    VoiceTail tail;
    tail.source = source_;
    tail.clip = clip_;
    if (data_->generator) {
        UnqueuePlayed(*host);
        if (!writeEnded_ && !ended_) {
            // The stream goes on for a moment, fading, so that it does not stop on a sample.
            constexpr int n = VoiceHost::kSpliceFrames;
            const int ch = data_->channels;
            float* out = host->scratchA.data();
            RenderStream(writeHead_, n, sent_.loop, out);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) out[i * ch + c] *= 1.0f - Ramp(i, n);
            Queue(*host, out, n);
        }
        tail.stream = true;
        tail.buffers = std::exchange(queued_, {});
        // One attached but not yet started plays its queue out like any other, then stops.
        ALint state = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state == AL_INITIAL) alSourcePlay(source_);
    } else {
        alSourcef(source_, AL_GAIN, 0.0f);  // faded over the next block
    }
    host->AddTail(std::move(tail));
    source_ = 0;
}

void AudioVoice::UnqueuePlayed(VoiceHost& host) {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        host.mixer().ReleaseBuffer(queued_.Pop().first);
    }
}

std::int64_t AudioVoice::RenderStream(std::int64_t first, int count, bool loop, float* out) {
    const int ch = data_->channels;
    const std::int64_t length = data_->frames;
    float* at = out;
    int left = count;
    while (left > 0) {
        if (first >= length) {
            if (!loop || length <= 0) {
                std::fill(at, at + static_cast<std::size_t>(left) * ch, 0.0f);
                break;
            }
            first = 0;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(left, length - first));
        data_->generator->Render(first, n, at);
        first += n;
        at += static_cast<std::size_t>(n) * ch;
        left -= n;
    }
    Sanitise(out, count * ch);
    return first;
}

void AudioVoice::Queue(VoiceHost& host, const float* samples, int count) {
    if (queued_.full()) return;
    const unsigned buffer = host.mixer().AcquireBuffer();
    if (buffer == 0) return;
    alBufferData(buffer, Format(data_->channels), samples,
                 static_cast<ALsizei>(static_cast<std::size_t>(count) * data_->channels * sizeof(float)), data_->sampleRate);
    ALuint b = buffer;
    alSourceQueueBuffers(source_, 1, &b);
    queued_.Push(buffer, count);
}

}  // namespace Kestrel::Engine
