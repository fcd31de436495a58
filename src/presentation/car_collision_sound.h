// An impact each time a contact of the car's body begins: one of the clips, drawn at random from
// the runtime's stream, played once at a volume scale that grows with the contact's impulse from
// silence at minImpulse to full at maxImpulse. A clip is drawn and started even when the scale is
// 0, so the random stream moves on by one draw per contact whatever its strength. Sits on the
// object of the car's rigid body, where its contacts are reported.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class CarCollisionSound : public Engine::Component {
public:
    CarCollisionSound() { SkipUpdateHooks(); }

    std::vector<std::shared_ptr<Engine::AudioClip>> collisionSounds;  // scene data; must not be empty
    // N·s of silence: a brush against a rail or a nudge from traffic.
    float minImpulse = 100.0f;
    // N·s of full volume: a 1250 kg car stopping 0.8 m/s dead, a solid knock.
    float maxImpulse = 1000.0f;
    // Plays the impacts. Unset: the first AudioSource of this object, looked up before the first
    // frame. A source of its own, so that no other sound's volume scales the impacts.
    Engine::Ref<Engine::AudioSource> audioSource;

    // The volume scale the rule gives for an impulse of `impulse` N·s.
    static float Volume(float impulse, float minImpulse, float maxImpulse);

protected:
    void OnStart() override;
    void OnContactBegin(const Engine::Collision& collision) override;
};

}  // namespace Kestrel
