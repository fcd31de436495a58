// The interface sounds (accept, cancel) and the source the HUD plays its own sounds on. Each sound
// is a one-shot: it starts at once and overlaps whatever the source is playing, so two quick
// accepts are both heard whole.
//
// One live instance at a time (`global`); its source belongs in the mixer group that "SEVolume"
// controls, which is how the options switch the effects off.
#pragma once

#include <memory>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class AudioClip;
class AudioSource;
}  // namespace Kestrel::Engine

namespace Kestrel {

class SoundEffects : public Engine::Component {
public:
    std::shared_ptr<Engine::AudioClip> accept;  // set in the scene
    std::shared_ptr<Engine::AudioClip> cancel;

    // Raises a generic error, leaving the live instance in place, when one already exists.
    SoundEffects();
    static SoundEffects* global() { return global_.get(); }

    // Each plays its clip once on `audioSource` at volume scale 1, overlapping whatever it plays.
    void PlayAcceptSE();
    void PlayCancelSE();
    void Play(const std::shared_ptr<Engine::AudioClip>& clip);
    // The source on the same object (looked up before the first frame; null without one).
    Engine::AudioSource* audioSource() const { return audioSource_.get(); }

protected:
    void OnStart() override;

private:
    Engine::AudioSource* Source();

    static Engine::Ref<SoundEffects> global_;
    Engine::Ref<Engine::AudioSource> audioSource_;
};

}  // namespace Kestrel
