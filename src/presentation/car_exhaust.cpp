/*
 * Gathers the peak and length of a push on the gas frame by frame, then judges it on the first
 * frame without gas and starts over.
 */
#include "presentation/car_exhaust.h"

#include <algorithm>

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "vehicle/drivetrain.h"

namespace Kestrel {

void CarExhaust::OnStart() {
    if (!exhaustParticle) exhaustParticle = GetComponent<Engine::ParticleSystem>();
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
}

void CarExhaust::OnFrame() {
    if (!drivetrain) return;
    const float g = drivetrain->gas();
    if (g <= 0) {
        // Both comparisons are strict: with the defaults, 1.5 s peaking at 0.6 pops, while 1.5 s
        // peaking at exactly 0.2 does not.
        if (maxThrottle > throttleThreshold && timer > timeThreshold) {
            // The particle system emits while it plays; a pop is one burst of it.
            if (Engine::ParticleSystem* particles = exhaustParticle.get()) particles->Emit(burstCount);
            if (exhaustSound && audioSource) audioSource->PlayOneShot(exhaustSound, 1.0f);
        }
        // Cleared whether or not it popped, so coasting frames do not add up toward the next push.
        maxThrottle = 0;
        timer = 0;
    }
    maxThrottle = std::max(maxThrottle, g);
    timer += runtime().time().deltaTime;
}

}  // namespace Kestrel
