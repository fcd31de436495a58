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

}  // namespace Kestrel
