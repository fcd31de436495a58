// The exhaust's pop when the gas is let off after a long enough push: a burst of the exhaust's
// particles and, if there is one, the pop sound. Every frame, with g the gas pedal: at g <= 0 a
// push whose peak exceeded throttleThreshold and whose time exceeded timeThreshold pops, and the
// peak and the time start again; then the peak takes g and the time the frame's duration. A short
// blip or a light push stays silent.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/particle_system.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class Drivetrain;
}

namespace Kestrel {

class CarExhaust : public Engine::Component {
public:
    Engine::Ref<Corvid::Vehicle::Drivetrain> drivetrain;  // source of the gas pedal (scene data)
    std::shared_ptr<Engine::AudioClip> exhaustSound;      // optional: none pops the particles alone
    // 0..1 of gas the push's peak must exceed: lifting off a light cruise does not pop.
    float throttleThreshold = 0.2f;
    // s the push must last: long enough for the engine to be working hard, not a blip.
    float timeThreshold = 1.0f;
    float maxThrottle = 0;  // state: peak gas since the pedal was last at 0
    float timer = 0;        // state: s since the pedal was last at 0
    // The burst. Unset: the ParticleSystem of this object, looked up before the first frame.
    Engine::Ref<Engine::ParticleSystem> exhaustParticle;
    // Particles thrown per pop: a puff a few tens of centimetres across at the tail pipe.
    std::int32_t burstCount = 12;
    // Plays the pop. Unset: the first AudioSource of this object, looked up before the first frame.
    Engine::Ref<Engine::AudioSource> audioSource;

protected:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
