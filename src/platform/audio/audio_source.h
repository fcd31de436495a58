// A component that plays sound: its clip (looping or not, with a play position that can be read
// and set) and any number of one-shots over it. It is heard flat (music, the interface: at the
// listener, in both channels at the clip's own level) or positional (at its object, panned to
// where the object is from the listener and quieter with distance), through a mixer group whose
// decibel parameter scales it.
//
// Everything takes effect in the frame's mix, after the frame's hooks: a Play() in a frame starts
// with that frame's block, and `time` moves on by the frame's share of sound. An idle source costs
// nothing per frame. Deactivating or destroying its object stops it (without a click).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/audio/audio_voice.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class AudioService;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // ---- what it plays (read every frame, so changes are heard within a frame)
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Another clip stops the one playing and puts the position back to 0.
    void set_clip(std::shared_ptr<AudioClip> clip);
    float volume = 1;   // amplitude factor, 0..1 (clamped when heard)
    float pitch = 1;    // playback speed factor, 1/64..8 (clamped when heard); 2 is an octave up
    bool loop = false;  // the clip wraps from its end to its start
    bool playOnAwake = false;  // Play() each time the source becomes active and enabled

    // ---- where it is heard
    bool spatial = false;     // false: flat; true: positional at this object
    // m: full level within; beyond, the level falls as minDistance / distance (1 m: the size of
    // a small thing making the sound; a car wants a few metres).
    float minDistance = 1;
    float maxDistance = 500;  // m: no further fall beyond (a car a road's length away stays faintly there)
    std::shared_ptr<AudioMixerGroup> mixerGroup;  // null: no group, 0 dB

    // ---- the clip (Play and PlayOneShot do nothing on a source that is not active and enabled)
    // Starts the clip from `time` when stopped (0 unless set since), from 0 when playing or paused.
    void Play();
    // Stops the clip and every one-shot; `time` goes back to 0.
    void Stop();
    // Holds the clip where it is (one-shots play on); UnPause carries on from there.
    void Pause();
    void UnPause();
    bool isPlaying() const { return main_.has_value() && !main_->paused; }
    bool isPaused() const { return main_.has_value() && main_->paused; }
    // Play position in seconds. Setting it while stopped sets where Play() starts; out-of-range
    // values are clamped into the clip.
    double time() const;
    void set_time(double seconds);

    // ---- one-shots
    // Plays `clip` once, over whatever the source plays, at volume * volumeScale (volumeScale
    // 0..4), with the source's pitch, place and group. Any number can overlap.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    int playingOneShots() const { return static_cast<int>(oneShots_.size()); }

    // ---- used by the audio service, once per frame while anything plays
    void PrepareVoices(VoiceHost* host, int frames);
    void AdvanceVoices(VoiceHost* host, int frames);
    bool hasVoices() const { return main_.has_value() || !oneShots_.empty(); }
    void ServiceGone();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioService;
    AudioService& Service();
    VoiceParams Params() const;
    void Retire(AudioVoice& voice);
    // A clip worth playing: set, and made without error (which is reported once otherwise).
    bool Playable(const std::shared_ptr<AudioClip>& clip);

    std::shared_ptr<AudioClip> clip_;
    std::optional<AudioVoice> main_;
    std::vector<AudioVoice> oneShots_;
    double startFrame_ = 0;  // where Play() starts, in frames of clip_
    AudioService* service_ = nullptr;
    bool active_ = false;  // in the service's list of sources with voices
};

}  // namespace Kestrel::Engine
