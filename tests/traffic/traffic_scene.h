// Small traffic scenes built with the real runtime and physics: named layers as the game names
// them, straight or bent lanes with a trigger on the lane object, and a car template.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_path_tracker.h"

namespace Kestrel::TrafficTesting {

using Corvid::Traffic::TrafficPath;
using Corvid::Traffic::TrafficPathTracker;
using Engine::GameObject;
using Engine::Vec3;

inline constexpr float kStep = 0.02f;
inline constexpr int kTraffic = 8, kPlayer = 9, kRoad = 10, kRoadRail = 11, kLane = 14;

struct TrafficScene {
    std::unique_ptr<Engine::Runtime> runtime = std::make_unique<Engine::Runtime>();
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(*runtime);

    explicit TrafficScene(bool gravity = false) {
        runtime->printErrors = false;
        runtime->time().fixedDeltaTime = kStep;
        Engine::Layers& layers = runtime->layers();
        layers.SetName(kTraffic, "Traffic");
        layers.SetName(kPlayer, "Player");
        layers.SetName(kRoad, "Road");
        layers.SetName(kRoadRail, "RoadRail");
        layers.SetName(kLane, "TrafficPath");
        if (!gravity) world.set_gravity({0, 0, 0});
        runtime->random().Seed(12345u);
    }

    void Frame(float dt = kStep) { runtime->Frame(dt); }

    // A lane through `points`, its object (with a 1 m trigger) at the first point.
    TrafficPath& Lane(std::vector<Vec3> points, std::string name = "Lane") {
        TrafficPath* lane = nullptr;
        runtime->Build([&] {
            GameObject& o = runtime->CreateObject(name);
            o.layer = kLane;
            o.transform().set_position(points.front());
            auto& trigger = o.AddComponent<Engine::BoxCollider>();
            trigger.set_isTrigger(true);
            lane = &o.AddComponent<TrafficPath>();
            for (std::size_t i = 0; i < points.size(); ++i) {
                GameObject& w = runtime->CreateObject(name + "Point" + std::to_string(i));
                w.transform().SetParent(&o.transform(), false);
                w.transform().set_position(points[i]);
                lane->transforms.emplace_back(w);
            }
        });
        return *lane;
    }

    // A static box of full extents `size`; a body of `mass` when mass > 0.
    GameObject& Box(Vec3 position, Vec3 size, int layer, float mass = 0, bool trigger = false) {
        GameObject* made = nullptr;
        runtime->Build([&] {
            GameObject& o = runtime->CreateObject("Box");
            o.layer = layer;
            o.transform().set_position(position);
            auto& c = o.AddComponent<Engine::BoxCollider>();
            c.set_size(size);
            c.set_isTrigger(trigger);
            if (mass > 0) o.AddComponent<Engine::Rigidbody>().set_mass(mass);
            made = &o;
        });
        return *made;
    }
};

// A traffic car: body, one box on "Traffic", tracker and driver. A short box (1 m) leaves room for
// obstacles close ahead and lets the obstacle sweep start clear of the car's own shape.
template <class Move = TrafficMove>
Engine::Template CarTemplate(std::string name, float length = 1.0f) {
    return [name, length](Engine::Scene& scene) -> GameObject& {
        GameObject& o = scene.CreateObject(name);
        o.layer = kTraffic;
        o.AddComponent<Engine::Rigidbody>().set_mass(1200.0f);
        o.AddComponent<Engine::BoxCollider>().set_size({1.8f, 1.4f, length});
        o.AddComponent<TrafficPathTracker>();
        o.AddComponent<Move>().inertiaTensorMultiplier = Vec3::One();
        return o;
    };
}

}  // namespace Kestrel::TrafficTesting
