// Small scenes for the vehicle components: a floating body (no gravity, no ground unless asked)
// with wheel objects below it, built with the real runtime and physics.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "vehicle/wheel.h"

namespace Corvid::Vehicle::Testing {

namespace Engine = Kestrel::Engine;

struct Rig {
    std::unique_ptr<Engine::Runtime> runtime = std::make_unique<Engine::Runtime>();
    Engine::GameObject* body = nullptr;
    Engine::Rigidbody* rigidbody = nullptr;
    std::vector<Wheel*> wheels;

    Rig() {
        runtime->printErrors = false;
        runtime->time().fixedDeltaTime = 0.02f;
    }
    // Builds the body with one wheel per local position, inside one Build so references set by
    // `extra` are in place when the hooks run.
    template <class F>
    void Build(std::vector<Engine::Vec3> wheelPositions, F&& extra, bool gravity = false) {
        runtime->Build([&] {
            body = &runtime->CreateObject("Car");
            rigidbody = &body->AddComponent<Engine::Rigidbody>();
            rigidbody->set_mass(1000.0f);
            rigidbody->set_useGravity(gravity);
            body->AddComponent<Engine::BoxCollider>().set_size({1.6f, 0.5f, 4.0f});
            extra(*body);
            for (std::size_t i = 0; i < wheelPositions.size(); ++i) {
                Engine::GameObject& w = runtime->CreateObject("Wheel" + std::to_string(i));
                w.transform().SetParent(&body->transform(), false);
                w.transform().set_localPosition(wheelPositions[i]);
                w.AddComponent<Engine::WheelCollider>();
                wheels.push_back(&w.AddComponent<Wheel>());
            }
        });
    }
    void Frame(float dt = 0.02f) { runtime->Frame(dt); }
    Engine::WheelCollider& collider(std::size_t i) const { return *wheels[i]->GetComponent<Engine::WheelCollider>(); }
};

// Records "OnGearChanged" with what the sender's gear() read while the message was delivered.
template <class Sender>
struct GearListener : Engine::Component {
    struct Heard {
        int32_t argument;
        int32_t gearDuringMessage;
    };
    std::vector<Heard> heard;
    Sender* sender = nullptr;
    GearListener() { HandleMessage<GearListener, int32_t>("OnGearChanged", &GearListener::OnGearChanged); }
    void OnGearChanged(int32_t g) { heard.push_back({g, sender ? sender->gear() : -99}); }
};

}  // namespace Corvid::Vehicle::Testing
