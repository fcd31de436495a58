/*
 * Contacts refill a countdown per emitter and the frame update runs it down, so emitters stop by
 * timeout, not by an end-of-contact event.
 */
#include "presentation/car_spark.h"

#include <algorithm>

#include "platform/physics/collision.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/transform.h"

namespace Kestrel {

void CarSpark::OnStart() { timer.assign(sparks.size(), 0.0f); }

// A contact's first step is a begin, not a stay: a touch of a single step throws no sparks.
void CarSpark::OnContactStay(const Engine::Collision& collision) {
    // The negated > also turns away a NaN speed, which a plain <= would let through.
    if (!rigidbody || !(rigidbody->velocity().Length() > minSpeed)) return;
    // Contact points beyond the last emitter get no sparks: three contacts with two emitters serve
    // points 0 and 1.
    const std::size_t count = std::min({collision.contacts.size(), sparks.size(), timer.size()});
    for (std::size_t i = 0; i < count; ++i) {
        Engine::ParticleSystem* spark = sparks[i].get();
        if (!spark) continue;
        if (!spark->isPlaying()) spark->Play();
        spark->transform().set_position(collision.contacts[i].point);
        timer[i] = duration;
    }
}

void CarSpark::OnFrame() {
    const float dt = runtime().time().deltaTime;
    for (std::size_t i = 0; i < timer.size() && i < sparks.size(); ++i) {
        // An idle countdown runs on below 0; the next contact sets it afresh instead of adding to
        // it.
        timer[i] -= dt;
        Engine::ParticleSystem* spark = sparks[i].get();
        if (timer[i] <= 0 && spark && spark->isPlaying()) spark->Stop();
    }
}

}  // namespace Kestrel
