// The real player car resting on a flat road box (top at y = 0), with gravity, for the effects
// that follow its wheels and body.
#pragma once

#include "../vehicle/player_car_scene.h"
#include "content/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace Kestrel::PresentationTesting {

using Engine::Vec3;

struct CarOnGround : Corvid::Vehicle::Testing::PlayerCarScene {
    Engine::Rigidbody& body = Get<Engine::Rigidbody>();

    CarOnGround() {
        runtime->time().fixedDeltaTime = 0.02f;
        Box({0, -0.5f, 0}, {200, 1, 400}, Content::kRoadLayer);
        runtime->RunFrames(60);  // settle on the springs
    }

    Engine::GameObject& Box(Vec3 center, Vec3 size, int layer) {
        Engine::GameObject& o = runtime->CreateObject("Box");
        o.layer = layer;
        o.transform().set_position(center);
        o.AddComponent<Engine::BoxCollider>().set_size(size);
        return o;
    }
    Engine::WheelCollider& Wheel(int i) const { return *Child(Content::kWheelNames[i]).GetComponent<Engine::WheelCollider>(); }
};

}  // namespace Kestrel::PresentationTesting
