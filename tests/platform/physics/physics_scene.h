// Small scenes for the physics tests, built with the real runtime.
#pragma once

#include <memory>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine::Testing {

constexpr float kStep = 0.02f;

struct PhysicsScene {
    Runtime runtime;
    PhysicsWorld& world = PhysicsWorld::Of(runtime);

    // One physics step per frame.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) runtime.Frame(kStep);
    }

    // A box of full extents `size`; with mass > 0 a dynamic body, else static geometry.
    GameObject& Box(Vec3 position, Vec3 size, float mass = 0, int layer = 0) {
        GameObject* made = nullptr;
        runtime.Build([&] {
            GameObject& o = runtime.CreateObject("box");
            o.layer = layer;
            o.transform().set_position(position);
            o.AddComponent<BoxCollider>().set_size(size);
            if (mass > 0) o.AddComponent<Rigidbody>().set_mass(mass);
            made = &o;
        });
        return *made;
    }

    GameObject& Ground(float top = 0, int layer = 0) { return Box({0, top - 0.5f, 0}, {200, 1, 200}, 0, layer); }
};

inline Rigidbody& BodyOf(GameObject& o) { return *o.GetComponent<Rigidbody>(); }

}  // namespace Kestrel::Engine::Testing
