/*
 * Turns each frame's unscaled time into a whole number of sample frames and moves the active
 * sources on by that many, rendering them to the sinks and speakers when a mixer exists. Sources
 * join through Activate and leave through Forget, or at the end of a frame in which they have no
 * voices left. Stopped voices wait in retiring_ until EndFrame detaches them, ahead of the render
 * so that their fade is in the block. The mixer and its voice host are made and dropped together,
 * and a null host means the sources only keep time.
 */
#include "platform/audio/audio_service.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/al_mixer.h"
#include "platform/audio/al_speakers.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

constexpr int kRenderChunk = 1024;  // frames rendered per call: the library fades gain changes over one call
constexpr int kCarryBits = 10;      // the frame clock counts 1/1024ths of a frame

}  // namespace

AudioService::AudioService(Runtime& runtime) : runtime_(runtime) {
    // Sized once for the largest chunk in stereo, 2048 floats, so rendering never has to grow it.
    block_.resize(static_cast<std::size_t>(kRenderChunk) * 2);
}

AudioService::~AudioService() {
    // The sources are told first and the list emptied, so DropMixer then has only the retiring
    // voices left to detach.
    for (AudioSource* s : active_) s->ServiceGone();
    active_.clear();
    DropMixer();
}

AudioService& AudioService::Of(Runtime& runtime) {
    if (auto* s = runtime.FindService<AudioService>()) return *s;
    return runtime.AddService(std::make_unique<AudioService>(runtime));
}

// Derived from what exists, not from what was asked for: a service opened as Silent while it has
// sinks keeps its mixer and reports Loopback.
AudioOutput AudioService::output() const {
    if (speakers_) return AudioOutput::Device;
    return mixer_ ? AudioOutput::Loopback : AudioOutput::Silent;
}

AudioOutput AudioService::Open(const AudioOptions& options) {
    std::string error;
    switch (options.output) {
    case AudioOutput::Device:
        speakers_ = AlSpeakers::Open(options.deviceName, options.deviceLatency, error);
        // Without a mixer the speakers would have nothing to play, and output() would still report
        // Device.
        if (speakers_ && !EnsureMixer(error)) speakers_.reset();
        break;
    case AudioOutput::Loopback:
        speakers_.reset();
        EnsureMixer(error);
        break;
    case AudioOutput::Silent:
        speakers_.reset();
        if (sinks_.empty()) DropMixer();
        break;
    }
    if (!error.empty()) std::fprintf(stderr, "audio: %s; the game runs silent\n", error.c_str());
    // A sink still wants the mix though no device plays it.
    if (!sinks_.empty() && !mixer_) EnsureMixer(error);
    // An earlier Open may have left a mixer behind; with neither speakers nor sinks it goes, so
    // the result is Silent and not Loopback.
    if (!speakers_ && sinks_.empty() && options.output == AudioOutput::Device) DropMixer();
    return output();
}

bool AudioService::EnsureMixer(std::string& error) {
    if (mixer_) return true;
    mixer_ = AlMixer::Create(error);
    if (!mixer_) return false;
    // The host is built on the mixer, hence made after it here and reset before it in DropMixer.
    host_ = std::make_unique<VoiceHost>(*mixer_);
    return true;
}

void AudioService::DropMixer() {
    if (!mixer_) return;
    mixer_->MakeCurrent();
    // Voices let go of their AL names first; the host then returns every tail to the pools.
    for (AudioVoice& v : retiring_) v.Detach(host_.get());
    retiring_.clear();
    for (AudioSource* s : active_) {
        if (s->main_) s->main_->Detach(host_.get());
        for (AudioVoice& v : s->oneShots_) v.Detach(host_.get());
    }
    host_.reset();
    mixer_.reset();
}

void AudioService::AddSinkImpl(std::unique_ptr<AudioSink> sink) {
    if (!sink) throw std::invalid_argument("AddSink: the sink is null");
    std::string error;
    // Throws before either list is touched. The two lists run in parallel, so sink i has its flag
    // at index i.
    if (!EnsureMixer(error)) throw std::runtime_error("cannot render sound: " + error);
    sinks_.push_back(std::move(sink));
    sinkFailureReported_.push_back(false);
}

int AudioService::fadingVoices() const {
    return static_cast<int>(retiring_.size() + (host_ ? host_->tailCount() : 0));
}

double AudioService::deviceQueuedSeconds() const { return speakers_ ? speakers_->queuedSeconds() : 0.0; }
int AudioService::deviceUnderruns() const { return speakers_ ? speakers_->underruns() : 0; }

void AudioService::ApplicationPaused(bool paused) { paused_ = paused; }

void AudioService::Activate(AudioSource& source) {
    // The flag mirrors membership of active_, which keeps a source from being listed twice without
    // a search.
    if (source.active_) return;
    source.active_ = true;
    active_.push_back(&source);
}

void AudioService::Forget(AudioSource& source) {
    // Voices are handed over before they are cleared, so a sound cut off by its source can still
    // fade. Afterwards the service holds no pointer to the source.
    if (source.main_) Retire(std::move(*source.main_));
    for (AudioVoice& v : source.oneShots_) Retire(std::move(v));
    source.main_.reset();
    source.oneShots_.clear();
    if (source.active_) std::erase(active_, &source);
    source.active_ = false;
}

void AudioService::Retire(AudioVoice&& voice) {
    // A voice that is not attached has nothing to fade and is dropped.
    if (voice.attached()) retiring_.push_back(std::move(voice));
}

void AudioService::AddListener(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AudioService::RemoveListener(AudioListener& listener) { std::erase(listeners_, &listener); }

void AudioService::ReportClipError(const AudioClip& clip) {
    // Compares ids, not addresses, since a new clip can be allocated where a reported one used to
    // be.
    if (std::find(reportedClips_.begin(), reportedClips_.end(), clip.id()) != reportedClips_.end()) return;
    reportedClips_.push_back(clip.id());
    runtime_.ReportError("audio: " + clip.error());
}

void AudioService::EndFrame() {
    // This frame's share of sound, the remainder carried.
    const float dt = runtime_.time().unscaledDeltaTime;
    // At 1/144 s this adds 341333 units: 333 frames with 341 units carried. By the fourth such
    // frame the carry has grown to 1364 units, so that one gets 334 frames. A zero, negative or
    // not-finite time adds nothing.
    if (dt > 0 && std::isfinite(dt)) carry_ += std::llround(static_cast<double>(dt) * kAudioSampleRate * (1 << kCarryBits));
    const int frames = static_cast<int>(carry_ >> kCarryBits);
    carry_ &= (1 << kCarryBits) - 1;
    frames_ += frames;

    VoiceHost* host = host_.get();
    if (host) {
        mixer_->MakeCurrent();
        PlaceListener();
    }
    // Stopped voices hand over their AL sources first, so that their fade and the starts of this
    // frame fall in the same block.
    for (AudioVoice& v : retiring_) v.Detach(host);
    retiring_.clear();
    // The index and a freshly read size stay valid even if a call activates another source and the
    // vector reallocates.
    for (std::size_t i = 0; i < active_.size(); ++i) active_[i]->PrepareVoices(host, frames);
    if (host && frames > 0) {
        Render(frames);
        // Only after the render, since the tails have to be in the block to be heard fading.
        host->ReleaseFadedTails();
    }
    for (std::size_t i = 0; i < active_.size(); ++i) active_[i]->AdvanceVoices(host, frames);
    std::erase_if(active_, [](AudioSource* s) {
        if (s->hasVoices()) return false;
        // Cleared along with the removal, otherwise a later Activate would return early and the
        // source would never be listed again.
        s->active_ = false;
        return true;
    });
}

void AudioService::PlaceListener() {
    const bool mute = paused_;
    if (mute != listenerMuted_) {
        alListenerf(AL_GAIN, mute ? 0.0f : 1.0f);  // faded over the next block like any gain
        listenerMuted_ = mute;
    }
    AudioListener* l = listener();
    if (!l) return;  // the last place stands until a listener comes back
    const Transform& t = l->transform();
    const Vec3 p = t.position(), f = t.forward(), u = t.up();
    // The library's axes: x right, y up, looking down -z. The game looks down +z.
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // OpenAL takes the forward vector first, then up. The game's forward (0, 0, 1) becomes (0, 0,
    // -1).
    const float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioService::Render(int frames) {
    // Holds the whole frame, because the speakers take it in one call while the mixer fills block_
    // chunk by chunk.
    if (speakers_) speakerBlock_.resize(static_cast<std::size_t>(frames) * 2);
    std::size_t at = 0;
    for (int left = frames; left > 0;) {
        // 2500 frames are rendered as 1024, 1024 and 452.
        const int n = std::min(left, kRenderChunk);
        mixer_->Render(block_.data(), n);
        const std::size_t count = static_cast<std::size_t>(n) * 2;
        // Eight lanes with no branch, the sums kept in registers. A NaN sample compares false
        // both ways and counts nowhere (a maximum with a NaN first gives the second).
        constexpr std::size_t kLanes = 8;
        float peaks[kLanes] = {};
        std::int32_t clips[kLanes] = {};
        std::size_t i = 0;
#if defined(__SSE2__)
        {
            // Masking off the sign bit gives the absolute value without a branch.
            const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), full = _mm_set1_ps(1.0f);
            __m128 p0 = _mm_setzero_ps(), p1 = _mm_setzero_ps();
            __m128i c0 = _mm_setzero_si128(), c1 = _mm_setzero_si128();
            for (; i + kLanes <= count; i += kLanes) {
                const __m128 a0 = _mm_and_ps(_mm_loadu_ps(block_.data() + i), magnitude);
                const __m128 a1 = _mm_and_ps(_mm_loadu_ps(block_.data() + i + 4), magnitude);
                p0 = _mm_max_ps(a0, p0);
                p1 = _mm_max_ps(a1, p1);
                c0 = _mm_sub_epi32(c0, _mm_castps_si128(_mm_cmpgt_ps(a0, full)));  // a true lane is -1
                c1 = _mm_sub_epi32(c1, _mm_castps_si128(_mm_cmpgt_ps(a1, full)));
            }
            _mm_storeu_ps(peaks, p0);
            _mm_storeu_ps(peaks + 4, p1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(clips), c0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(clips + 4), c1);
        }
#else
        for (; i + kLanes <= count; i += kLanes)
            for (std::size_t j = 0; j < kLanes; ++j) {
                const float a = std::fabs(block_[i + j]);
                peaks[j] = a > peaks[j] ? a : peaks[j];
                clips[j] += a > 1.0f ? 1 : 0;
            }
#endif
        float peak = peak_;
        std::int64_t clipped = 0;
        for (std::size_t j = 0; j < kLanes; ++j) {
            peak = std::max(peak, peaks[j]);
            clipped += clips[j];
        }
        // The samples that do not fill eight lanes: 333 frames are 666 samples, of which 664 are
        // done above and 2 here. With peak as its first argument, std::max keeps it when the
        // sample is NaN.
        for (; i < count; ++i) {
            const float a = std::fabs(block_[i]);
            peak = std::max(peak, a);
            clipped += a > 1.0f;
        }
        peak_ = peak;
        clipped_ += clipped;
        const std::span<const float> chunk(block_.data(), count);
        // The next chunk overwrites block_, so a sink must use or copy the samples before Write
        // returns.
        for (auto& sink : sinks_) sink->Write(chunk);
        if (speakers_) std::copy(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(count), speakerBlock_.begin() + static_cast<std::ptrdiff_t>(at));
        // Counts samples, not frames, to match the interleaved offset into speakerBlock_.
        at += count;
        left -= n;
    }
    rendered_ += frames;
    for (std::size_t i = 0; i < sinks_.size(); ++i)
        if (!sinkFailureReported_[i] && !sinks_[i]->error().empty()) {
            // Set before reporting, so a sink's failure is reported once although the sink stays
            // in the list.
            sinkFailureReported_[i] = true;
            runtime_.ReportError("audio: " + sinks_[i]->error());
        }
    if (speakers_) {
        speakers_->Play(speakerBlock_.data(), frames);
        // Play leaves the sound card's context current, and EndFrame goes on to release tails that
        // belong to the mixer's.
        mixer_->MakeCurrent();
    }
}

}  // namespace Kestrel::Engine
