#include "presentation/car_gear_sound.h"

#include "platform/runtime/game_object.h"

namespace Kestrel {

CarGearSound::CarGearSound() {
    SkipUpdateHooks();
    HandleMessage("OnGearChanged", &CarGearSound::OnGearChanged);
}

void CarGearSound::OnStart() {
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
}

void CarGearSound::OnGearChanged(std::int32_t gear) {
    if (gear == 0) return;  // into neutral is silent
    // A change before this component's first frame (a scene that shifts as it starts) still clicks.
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
    if (audioSource) audioSource->PlayOneShot(gearSound, 1.0f);
}

}  // namespace Kestrel
