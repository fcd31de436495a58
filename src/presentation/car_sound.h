// Feeds the engine-sound synthesiser from the car: every frame the engine speed limit, the top
// speed, the engine speed, the road speed, the load and whether the car is reversing, in that
// order; before the first frame, the listener it measures its distance to.
#pragma once

#include "platform/audio/audio_listener.h"
#include "platform/audio/engine_sound_synth.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class Drivetrain;
}

namespace Kestrel {

class CarSound : public Engine::Component {
public:
    Engine::Ref<Engine::Rigidbody> body;                // the car's body (scene data)
    Engine::Ref<Corvid::Vehicle::Drivetrain> engine;    // engine and gearbox state (scene data)
    // km/h handed to the synthesiser as the top speed: where its wind and tyre roar are fullest.
    // 350 is the car's top speed in round figures.
    float maxSpeedKph = 350.0f;
    Engine::Ref<Engine::AudioListener> audioListener;   // scene data
    Engine::Ref<Engine::EngineSoundSynth> res2;         // the synthesiser being fed (scene data)

protected:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
