// The real player car with a Player on it, no gravity and no ground (the car stays where a test
// puts it), and a row of checkpoint triggers 2.3 m above where a relocated car belongs.
#pragma once

#include <memory>
#include <vector>

#include "../support/temp_dir.h"
#include "../vehicle/player_car_scene.h"
#include "core/program.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "routing/checkpoint.h"
#include "routing/player.h"
#include "vehicle/car_controller.h"

namespace Kestrel::RoutingTesting {

using Corvid::Routing::Checkpoint;
using Engine::Vec3;

inline constexpr float kStep = 0.02f;
inline constexpr float kCheckpointHeight = 2.3f;

struct CheckpointPlace {
    Vec3 ground;  // where a relocated car's origin belongs
    float yawDeg = 0;
};

struct ProgressScene : Corvid::Vehicle::Testing::PlayerCarScene {
    std::unique_ptr<Testing::TempDir> dir;
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(*runtime);
    Engine::Rigidbody& body = Get<Engine::Rigidbody>();
    Corvid::Vehicle::CarController& controller = Get<Corvid::Vehicle::CarController>();
    Player& player = car->AddComponent<Player>();
    std::vector<Checkpoint*> checkpoints;
    std::vector<Engine::BoxCollider*> triggers;

    // With a profile when asked (mileage), otherwise with no application object at all.
    // On a road piece the checkpoints are children of the piece's kinematic body.
    explicit ProgressScene(const std::vector<CheckpointPlace>& places, bool withProgram = false, bool onPiece = false) {
        world.set_gravity({0, 0, 0});
        player.carController = &controller;
        if (withProgram) {
            dir = std::make_unique<Testing::TempDir>();
            runtime->persistentDataPath = dir->str();
            runtime->audioMixer().Expose("BGMVolume");
            runtime->audioMixer().Expose("SEVolume");
            runtime->Build([&] {
                Program& program = runtime->CreateObject("Program").AddComponent<Program>();
                program._audioMixer = &runtime->audioMixer();
                program.set_enabled(false);  // its start would leave for the title screen
            });
        }
        Engine::GameObject* piece = nullptr;
        if (onPiece) {
            piece = &runtime->CreateObject("Piece");
            piece->AddComponent<Engine::Rigidbody>().set_isKinematic(true);
        }
        for (const CheckpointPlace& s : places) {
            Engine::GameObject& o = runtime->CreateObject("Checkpoint");
            if (piece) o.transform().SetParent(&piece->transform());
            o.transform().SetPositionAndRotation(s.ground + Vec3{0, kCheckpointHeight, 0}, Engine::Euler(0, s.yawDeg, 0));
            auto& box = o.AddComponent<Engine::BoxCollider>();
            box.set_size({20, 6, 1});
            box.set_isTrigger(true);
            triggers.push_back(&box);
            checkpoints.push_back(&o.AddComponent<Checkpoint>());
        }
        runtime->Frame(0.0f);  // the player's start
    }

    // The car put at `p` (facing +z, at rest) for one physics step and frame.
    void At(Vec3 p) {
        car->transform().SetPositionAndRotation(p, Engine::Quat::Identity());
        body.set_velocity({0, 0, 0});
        body.set_angularVelocity({0, 0, 0});
        runtime->Frame(kStep);
    }
    void At(float z) { At(Vec3{0, 0, z}); }
    // The car put at `p` for a frame with no physics step.
    void FrameAt(Vec3 p) {
        car->transform().set_position(p);
        runtime->Frame(0.0f);
    }
    std::vector<bool> TriggerFlags() const {
        std::vector<bool> out;
        for (auto* t : triggers) out.push_back(t->isTrigger());
        return out;
    }
};

// Checkpoints straight along +z every 50 m, the third one 6 m to the side.
inline std::vector<CheckpointPlace> Row() { return {{{0, 0, 0}}, {{0, 0, 50}}, {{6, 0, 100}}, {{0, 0, 150}}}; }

}  // namespace Kestrel::RoutingTesting
