#include "presentation/road_bump_sound.h"

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

RoadBumpSound::RoadBumpSound() { HandleMessage("OnRoadJointBump", &RoadBumpSound::OnRoadJointBump); }

void RoadBumpSound::OnStart() { rigidbody = GetComponent<Engine::Rigidbody>(); }

void RoadBumpSound::OnFrame() { timer += runtime().time().deltaTime; }

void RoadBumpSound::OnRoadJointBump() {
    if (!rigidbody) return;
    float v = transform().InverseTransformDirection(rigidbody->velocity()).z;
    if (v > speedThreshold && timer >= minInterval) {
        ++thumps_;
        timer = 0;
    }
}

}  // namespace Kestrel
