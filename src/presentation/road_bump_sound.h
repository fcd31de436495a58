// The thump of the wheels rolling over an expansion joint of the road: each "OnRoadJointBump" (a
// wheel on the "Joint" layer reports one every physics step it rests there, to its own object and
// up) plays the clip once if the car rolls forward faster than speedThreshold and minInterval has
// passed since the last thump. Reversing over a joint and creeping over it are silent. Sits on
// the car object above the wheels.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class RoadBumpSound : public Engine::Component {
public:
    RoadBumpSound();

    std::shared_ptr<Engine::AudioClip> bumpSound;  // scene data
    float speedThreshold = 0;  // m/s of forward speed that must be exceeded (scene data)
    float minInterval = 0;     // s between two thumps at least (scene data)
    // Plays the thump. Unset: the first AudioSource of this object, looked up before the first frame.
    Engine::Ref<Engine::AudioSource> audioSource;
    Engine::Ref<Engine::Rigidbody> rigidbody;  // the car's body: the one on this object
    float timer = 0;  // state: s since the last thump

    void OnRoadJointBump();

protected:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
