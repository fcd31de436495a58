/*
 * Adds up time each frame and lets a joint message sound only when speed and interval allow; a
 * refused message leaves the timer running.
 */
#include "presentation/road_bump_sound.h"

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/transform.h"

namespace Kestrel {

RoadBumpSound::RoadBumpSound() { HandleMessage("OnRoadJointBump", &RoadBumpSound::OnRoadJointBump); }

void RoadBumpSound::OnStart() {
    if (!audioSource) audioSource = GetComponent<Engine::AudioSource>();
    rigidbody = GetComponent<Engine::Rigidbody>();
}

void RoadBumpSound::OnFrame() { timer += runtime().time().deltaTime; }

void RoadBumpSound::OnRoadJointBump() {
    if (!rigidbody) return;
    // In the object's own axes z points forward, so reversing gives a negative v.
    const float v = transform().InverseTransformDirection(rigidbody->velocity()).z;
    // The timer starts at 0, so minInterval must also pass before the first thump.
    if (v > speedThreshold && timer >= minInterval) {
        if (audioSource) audioSource->PlayOneShot(bumpSound, 1.0f);
        timer = 0;
    }
}

}  // namespace Kestrel
