#include "platform/audio/engine_sound_synth.h"

#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

void EngineSoundSynth::OnStart() {
    auto synth = std::make_unique<EngineSynth>(settings);
    synth_ = synth.get();
    clip_ = AudioClip::FromGenerator("engine of " + gameObject().name, std::move(synth));
    if (!audioSource) {
        AudioSource* own = GetComponent<AudioSource>();
        audioSource = own ? own : &gameObject().AddComponent<AudioSource>();
    }
    started_ = true;
    OnAfterFrame();  // the inputs set so far, before the first block is made
    audioSource->spatial = true;
    audioSource->loop = true;
    audioSource->set_clip(clip_);
    audioSource->Play();
}

void EngineSoundSynth::OnEnable() {
    if (started_ && audioSource && !audioSource->isPlaying()) audioSource->Play();
}

void EngineSoundSynth::OnDisable() {
    // A source on this object stops by itself; one elsewhere is stopped here.
    if (audioSource && &audioSource->gameObject() != &gameObject()) audioSource->Stop();
}

void EngineSoundSynth::OnAfterFrame() {
    if (!synth_) return;
    inputs_.listenerDistance = listener_ ? Distance(listener_->transform().position(), transform().position()) : 0.0f;
    synth_->SetInputs(inputs_);
}

}  // namespace Kestrel::Engine
