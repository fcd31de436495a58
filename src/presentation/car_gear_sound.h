// The click of a gear change: "OnGearChanged" from the drivetrain plays the clip once for every
// new gear but neutral, reverse included. Sits on the drivetrain's object, which is where the
// message goes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class CarGearSound : public Engine::Component {
public:
    CarGearSound();

    std::shared_ptr<Engine::AudioClip> gearSound;  // scene data
    // Plays the click. Unset: the first AudioSource of this object, looked up before the first frame.
    Engine::Ref<Engine::AudioSource> audioSource;

    void OnGearChanged(std::int32_t gear);

protected:
    void OnStart() override;
};

}  // namespace Kestrel
