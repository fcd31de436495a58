// Sparks where the car's body scrapes something at speed: emitter i runs at contact point i while
// the contact lasts, and stops emitting `duration` seconds after its last contact (its live sparks
// fly on). Sits on the object of the car's body, which is where its contacts are reported.
#pragma once

#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class CarSpark : public Engine::Component {
public:
    float minSpeed = 0;   // m/s the body's speed must exceed (scene data)
    float duration = 0;   // s an emitter runs on after its last contact (scene data)
    Engine::Ref<Engine::Rigidbody> rigidbody;  // the car's body (scene data)
    std::vector<Engine::Ref<Engine::ParticleSystem>> sparks;  // emitter i serves contact point i (scene data)
    std::vector<float> timer;  // s of running left per emitter, made before the first frame

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnContactStay(const Engine::Collision& collision) override;
};

}  // namespace Kestrel
