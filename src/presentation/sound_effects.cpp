#include "presentation/sound_effects.h"

#include <exception>

#include "platform/audio/audio_source.h"
#include "platform/runtime/game_object.h"

namespace Kestrel {

Engine::Ref<SoundEffects> SoundEffects::global_;

SoundEffects::SoundEffects() {
    SkipUpdateHooks();
    if (global_) throw std::exception();
    global_ = Engine::Ref<SoundEffects>(this);
}

void SoundEffects::OnStart() { Source(); }

// Also looked up on first use, for a sound asked for before this component's first frame.
Engine::AudioSource* SoundEffects::Source() {
    if (!audioSource_) audioSource_ = GetComponent<Engine::AudioSource>();
    return audioSource_.get();
}

void SoundEffects::PlayAcceptSE() { Play(accept); }
void SoundEffects::PlayCancelSE() { Play(cancel); }

void SoundEffects::Play(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (Engine::AudioSource* source = Source()) source->PlayOneShot(clip, 1.0f);
}

}  // namespace Kestrel
