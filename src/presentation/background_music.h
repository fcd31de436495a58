// Plays one music track at a time: the title track, an in-game track, the result track. The
// mixer plays the clips once audio arrives; which track is on is kept here already.
#pragma once

#include <memory>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class AudioClip;
class AudioSource;
}  // namespace Kestrel::Engine

namespace Kestrel {

class BackgroundMusic : public Engine::Component {
public:
    enum class Track { None, Title, MainGame, Result };

    // Raises a generic error, leaving the live instance in place, when one already exists.
    BackgroundMusic();
    static BackgroundMusic* global() { return global_.get(); }

    void PlayTitleBGM() { currentTrack_ = Track::Title; }
    void PlayMainGameBGM() { currentTrack_ = Track::MainGame; }
    void PlayResultBGM() { currentTrack_ = Track::Result; }
    void Stop() { currentTrack_ = Track::None; }
    Track currentTrack() const { return currentTrack_; }

private:
    static Engine::Ref<BackgroundMusic> global_;
    Track currentTrack_ = Track::None;
};

// The interface sounds (accept, cancel) and the source the HUD plays its sounds on.
class SoundEffects : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioClip> accept;  // set in the scene
    std::shared_ptr<Engine::AudioClip> cancel;

    SoundEffects();
    static SoundEffects* global() { return global_.get(); }

    // Each plays its clip once on `audioSource`, overlapping whatever it plays.
    void PlayAcceptSE();
    void PlayCancelSE();
    void Play(const std::shared_ptr<Engine::AudioClip>& clip);
    // The source on the same object (null before the first frame, or without one).
    Engine::AudioSource* audioSource() const { return audioSource_; }

private:
    static Engine::Ref<SoundEffects> global_;
    Engine::AudioSource* audioSource_ = nullptr;
};

}  // namespace Kestrel
