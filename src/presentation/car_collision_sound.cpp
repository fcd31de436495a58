/*
 * Turns the impulse of each new contact into a one-shot volume. The clip is drawn before the
 * source is checked, so a contact without a source still uses up a draw.
 */
#include "presentation/car_collision_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collision.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

float CarCollisionSound::Volume(float impulse, float min, float max) {
    // Equal bounds would divide by zero, so they give silence. With bounds 100 and 1000, an
    // impulse of 550 gives 450 / 900 = 0.5.
    if (min == max) return 0.0f;
    const float v = (impulse - min) / (max - min);
    // Clamping alone would let a NaN through to the source.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void CarCollisionSound::OnStart() {
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
}

void CarCollisionSound::OnContactBegin(const Engine::Collision& collision) {
    if (collisionSounds.empty()) return;  // nothing to draw from; the scene gives none
    const float volume = Volume(collision.impulse.Length(), minImpulse, maxImpulse);
    const int last = static_cast<int>(collisionSounds.size()) - 1;
    const auto& clip = collisionSounds[static_cast<std::size_t>(runtime().random().RangeInclusive(0, last))];
    if (Engine::AudioSource* source = audioSource.get()) source->PlayOneShot(clip, volume);
}

}  // namespace Kestrel
