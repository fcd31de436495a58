/*
 * Starts and stops the voices of one source and turns its public fields into per-block settings
 * for them. Play and PlayOneShot create voices and register the source with the service. Each
 * block then needs PrepareVoices before it is rendered and AdvanceVoices after it, which moves
 * positions on and drops voices that have ended. startFrame_ holds the position only while no main
 * voice exists; after that the voice keeps its own count.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_service.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

namespace {

constexpr float kMinPitch = 1.0f / 64, kMaxPitch = 8.0f;
constexpr float kMaxVolumeScale = 4.0f;

// Every non-finite value, +infinity included, becomes the lower bound, since std::clamp would let
// NaN through: a NaN volume is heard as silence.
float Limit(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

AudioSource::AudioSource() { SkipUpdateHooks(); }

AudioSource::~AudioSource() {
    if (service_) service_->Forget(*this);
}

// Looked up on first use and kept until ServiceGone, so a source that never needed the service has
// nothing to forget when destroyed.
AudioService& AudioSource::Service() {
    if (!service_) service_ = &AudioService::Of(runtime());
    return *service_;
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (main_) {
        // Must come before the reset: destroying a voice does not release its AL source.
        Retire(*main_);
        main_.reset();
    }
    clip_ = std::move(clip);
    startFrame_ = 0;
}

bool AudioSource::Playable(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return false;
    if (!clip->error().empty()) {
        Service().ReportClipError(*clip);
        return false;
    }
    return !clip->empty();
}

void AudioSource::Play() {
    if (main_) {
        Retire(*main_);
        main_.reset();
        startFrame_ = 0;
    }
    // The active check comes first, so an inactive source reports no clip error. A stopped source
    // refused here keeps startFrame_ for its next Play.
    if (!isActiveAndEnabled() || !Playable(clip_)) return;
    main_.emplace(clip_, startFrame_, 1.0f);
    startFrame_ = 0;
    if (main_->ended()) {
        main_.reset();
        return;
    }
    Service().Activate(*this);
}

void AudioSource::Stop() {
    if (main_) {
        Retire(*main_);
        main_.reset();
    }
    for (AudioVoice& v : oneShots_) Retire(v);
    oneShots_.clear();
    startFrame_ = 0;
}

void AudioSource::Pause() {
    if (main_) main_->paused = true;
}

void AudioSource::UnPause() {
    if (main_) main_->paused = false;
}

double AudioSource::time() const {
    if (main_) return main_->seconds();
    if (!clip_) return 0.0;
    const int rate = clip_->frequency();
    return rate > 0 ? startFrame_ / rate : 0.0;
}

void AudioSource::set_time(double seconds) {
    if (!clip_) return;
    const AudioClip::Data& data = clip_->data();
    if (data.frames <= 0) return;
    // Within the clip: a position at its very end would end it before a sample was heard.
    const double last = static_cast<double>(data.frames - 1);
    // For a clip of 44100 frames at 44100 Hz, 1.0 s gives frame 44100, held to 44099.
    const double frame = std::clamp(std::isfinite(seconds) ? seconds * data.sampleRate : 0.0, 0.0, last);
    if (main_)
        main_->Seek(frame);
    else
        startFrame_ = frame;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!isActiveAndEnabled() || !Playable(clip)) return;
    oneShots_.emplace_back(std::move(clip), 0.0, Limit(volumeScale, 0.0f, kMaxVolumeScale));
    Service().Activate(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Retire(AudioVoice& voice) {
    if (voice.attached()) Service().Retire(std::move(voice));
}

// Clearing the pointer keeps the destructor from calling a service that no longer exists.
void AudioSource::ServiceGone() {
    service_ = nullptr;
    active_ = false;
}

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    p.gain = Limit(volume, 0.0f, 1.0f);
    if (mixerGroup) p.gain *= mixerGroup->Gain(runtime().audioMixer());
    p.pitch = Limit(pitch, kMinPitch, kMaxPitch);
    p.loop = loop;
    p.spatial = spatial;
    if (spatial) {
        const Vec3 at = transform().position();
        p.position[0] = at.x;
        p.position[1] = at.y;
        p.position[2] = -at.z;  // the library looks down -z; the game's forward is +z
    }
    p.minDistance = std::max(Limit(minDistance, 0.0f, 1e6f), 1e-3f);
    // Never below the minimum: 5 and 2 give 5 and 5.
    p.maxDistance = std::max(Limit(maxDistance, 0.0f, 1e9f), p.minDistance);
    return p;
}

void AudioSource::PrepareVoices(VoiceHost* host, int frames) {
    VoiceParams p = Params();
    if (main_) main_->Prepare(host, p, frames);
    // Kept apart because p.gain is overwritten for each shot; otherwise the scales would multiply
    // up from one to the next.
    const float base = p.gain;
    p.loop = false;
    for (AudioVoice& v : oneShots_) {
        p.gain = base * v.volumeScale;
        v.Prepare(host, p, frames);
    }
}

void AudioSource::AdvanceVoices(VoiceHost* host, int frames) {
    VoiceParams p;  // only what moves the position on
    p.pitch = Limit(pitch, kMinPitch, kMaxPitch);
    p.loop = loop;
    if (main_) {
        main_->Advance(host, p, frames);
        if (main_->ended()) main_.reset();  // its end is its stop: time reads 0 again
    }
    // A looping one-shot would wrap instead of ending, and so never be erased below.
    p.loop = false;
    for (AudioVoice& v : oneShots_) v.Advance(host, p, frames);
    // Advance has already detached the ended voices, so erasing them leaves no AL source behind.
    std::erase_if(oneShots_, [](const AudioVoice& v) { return v.ended(); });
}

}  // namespace Kestrel::Engine
