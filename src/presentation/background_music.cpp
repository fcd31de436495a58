#include "presentation/background_music.h"

#include <exception>

namespace Kestrel {

Engine::Ref<BackgroundMusic> BackgroundMusic::global_;
Engine::Ref<SoundEffects> SoundEffects::global_;

BackgroundMusic::BackgroundMusic() {
    if (global_) throw std::exception();
    global_ = Engine::Ref<BackgroundMusic>(this);
}

SoundEffects::SoundEffects() {
    if (global_) throw std::exception();
    global_ = Engine::Ref<SoundEffects>(this);
}

// The sound clips play once the source is wired; until then the calls are made and heard by none.
void SoundEffects::PlayAcceptSE() { Play(accept); }
void SoundEffects::PlayCancelSE() { Play(cancel); }
void SoundEffects::Play(const std::shared_ptr<Engine::AudioClip>&) {}

}  // namespace Kestrel
