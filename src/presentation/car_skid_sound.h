// The tyres' skid: one looping sound for the car's whole life, its volume following the wheels'
// slip every frame. Volume = (largest |forward slip| + largest |sideways slip| - minSlip) /
// (maxSlip - minSlip), clamped to 0..1; the two largest may come from different wheels, and a
// wheel off the ground counts 0.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {
class Wheel;
}

namespace Kestrel {

class CarSkidSound : public Engine::Component {
public:
    std::vector<Engine::Ref<Corvid::Vehicle::Wheel>> wheels;  // scene data; must not be empty
    std::shared_ptr<Engine::AudioClip> skidSound;             // the loop (scene data)
    // Combined slip at which the sound starts: a tyre working hard in a fast bend, short of
    // sliding (the slip convention puts the grip limit at a few tenths).
    float minSlip = 0.1f;
    float maxSlip = 0.3f;  // combined slip of full volume: sliding
    // Plays the loop. Unset: the first AudioSource of this object, looked up before the first
    // frame. A source of its own, since its volume is set every frame.
    Engine::Ref<Engine::AudioSource> audioSource;

    // The volume the rule gives for the two slips.
    static float Volume(float forwardSlip, float sidewaySlip, float minSlip, float maxSlip);

protected:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
