// The engine-sound component: the car hands it six numbers every frame and a listener once, and
// it plays the engine (see engine_synth.h) on a positional, looping, streamed audio source.
//
// Inputs may be set in any order during the frame's hooks; they are taken in after all of them
// (OnAfterFrame), so the sound follows the frame it was set in whatever the components' order.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/engine_synth.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {

class EngineSoundSynth : public Component {
public:
    // Read when the component starts.
    EngineSynthSettings settings;
    // Where the engine plays: unset, the first AudioSource of this object (one is added if there
    // is none). The synthesiser makes it positional and looping and gives it its own clip; its
    // volume, distances and mixer group stay the scene's to set.
    Ref<AudioSource> audioSource;

    // ---- the six inputs
    void set_engineSpeedLimit(float rpm) { inputs_.engineSpeedLimit = rpm; }
    void set_topSpeedKph(float kph) { inputs_.topSpeedKph = kph; }
    void set_engineSpeed(float rpm) { inputs_.engineSpeed = rpm; }
    void set_roadSpeedKph(float kph) { inputs_.roadSpeedKph = kph; }
    void set_load(float load) { inputs_.load = load; }  // 0..1
    void set_reversing(bool reversing) { inputs_.reversing = reversing; }
    const EngineSynthInputs& inputs() const { return inputs_; }

    // The listener whose distance dulls the sound (the mix itself is heard at the scene's listener).
    void set_listener(Ref<AudioListener> listener) { listener_ = std::move(listener); }
    AudioListener* listener() const { return listener_.get(); }

    // The generator, once started.
    EngineSynth* synth() const { return synth_; }

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

private:
    EngineSynthInputs inputs_;
    Ref<AudioListener> listener_;
    std::shared_ptr<AudioClip> clip_;
    EngineSynth* synth_ = nullptr;  // owned by clip_
    bool started_ = false;
};

}  // namespace Kestrel::Engine
