// Plays one music track at a time: the title track, an in-game track, the result track. The
// mixer plays the clips once audio arrives; which track is on is kept here already.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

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
    SoundEffects();
    static SoundEffects* global() { return global_.get(); }

private:
    static Engine::Ref<SoundEffects> global_;
};

}  // namespace Kestrel
