/*
 * Keeps one loop running and steers only its volume, so a skid fades in and out without restarting
 * the clip.
 */
#include "presentation/car_skid_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/game_object.h"
#include "vehicle/wheel.h"

namespace Kestrel {

float CarSkidSound::Volume(float forwardSlip, float sidewaySlip, float min, float max) {
    if (min == max) return 0.0f;
    // With bounds 0.1 and 0.3, slips of 0.15 and 0.05 add up to 0.2 and give 0.1 / 0.2 = 0.5.
    const float v = (forwardSlip + sidewaySlip - min) / (max - min);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void CarSkidSound::OnStart() {
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
    if (!audioSource) return;
    audioSource->set_clip(skidSound);
    audioSource->loop = true;
    audioSource->Play();
}

void CarSkidSound::OnFrame() {
    Engine::AudioSource* source = audioSource.get();
    if (!source) return;
    float f = 0, s = 0;
    for (const auto& ref : wheels) {
        const Corvid::Vehicle::Wheel* wheel = ref.get();
        if (!wheel) continue;
        // Magnitudes are compared because slip is signed: a wheel at -0.3 must outweigh one at
        // 0.1.
        f = std::max(f, std::fabs(wheel->forwardSlip().value_or(0.0f)));
        s = std::max(s, std::fabs(wheel->sidewaySlip().value_or(0.0f)));
    }
    source->volume = Volume(f, s, minSlip, maxSlip);
}

}  // namespace Kestrel
