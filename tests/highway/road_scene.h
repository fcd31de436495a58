// Small road scenes for the chaining tests: synthetic pieces (a kinematic slab with a `finish`
// child, a lane path, and lane paths that are switched off), a player object that is teleported, and a
// pooling whose traffic requests are recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "highway/highway_piece.h"
#include "highway/highway_pooling.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_path.h"

namespace Kestrel::Testing {

using D = HighwayDirectionType;
using C = HighwayContactType;
using Engine::Vec3;

// Records what an advance asks of the spawner instead of spawning.
class ObservedPooling : public HighwayPooling {
public:
    struct Request {
        std::vector<Corvid::Traffic::TrafficPath*> paths;
        int32_t maxCount;
    };
    std::vector<Request> requests;

protected:
    void RequestTraffic(std::vector<Engine::Ref<Corvid::Traffic::TrafficPath>> paths, int32_t maxCount) override {
        Request r{{}, maxCount};
        for (auto& p : paths) r.paths.push_back(p.get());
        requests.push_back(std::move(r));
        HighwayPooling::RequestTraffic(std::move(paths), maxCount);
    }
};

struct PieceShape {
    D bend = D::straight;
    C start = C::片側2車線;
    C finish = C::片側2車線;
};

inline constexpr float kPieceLength = 100.0f;  // m
inline constexpr float kBendYaw = 15.0f;       // degrees turned by a bend piece

struct RoadScene {
    std::unique_ptr<Engine::Runtime> runtime = std::make_unique<Engine::Runtime>();
    ObservedPooling* pooling = nullptr;
    Engine::GameObject* player = nullptr;
    HighwayPiece* initial = nullptr;
    std::vector<HighwayPiece*> pool;  // every piece built, the initial one first

    RoadScene() {
        runtime->printErrors = false;
        runtime->time().fixedDeltaTime = 0.02f;
        Engine::PhysicsWorld::Of(*runtime).set_gravity(Vec3::Zero());
    }

    // Builds the pieces (all active, like a freshly loaded scene), the player at the origin and the
    // pooling; `configure` sets the pooling's fields before its hooks run.
    template <class F>
    void Build(PieceShape initialShape, Vec3 initialPosition, float initialYaw, const std::vector<PieceShape>& others,
               F&& configure) {
        runtime->Build([&] {
            initial = &MakePiece(initialShape, "Initial");
            initial->transform().SetPositionAndRotation(initialPosition, Engine::Euler(0, initialYaw, 0));
            for (std::size_t i = 0; i < others.size(); ++i) MakePiece(others[i], "Piece" + std::to_string(i));
            player = &runtime->CreateObject("PlayerCar");
            player->tag = "Player";
            Engine::GameObject& o = runtime->CreateObject("Highway");
            pooling = &o.AddComponent<ObservedPooling>();
            pooling->player = player;
            pooling->initalPiece = initial;
            configure(*pooling);
        });
    }
    template <class Fn>
    void Build(PieceShape initialShape, const std::vector<PieceShape>& others, Fn&& configure) {
        Build(initialShape, Vec3::Zero(), 0.0f, others, std::forward<Fn>(configure));
    }

    HighwayPiece& MakePiece(PieceShape shape, std::string name) {
        Engine::GameObject& root = runtime->CreateObject(name);
        auto& body = root.AddComponent<Engine::Rigidbody>();
        body.set_isKinematic(true);
        auto& slab = root.AddComponent<Engine::BoxCollider>();
        slab.set_size({10.0f, 1.0f, kPieceLength});
        slab.set_center({0.0f, -0.5f, kPieceLength * 0.5f});

        Engine::GameObject& finish = runtime->CreateObject(name + ".finish");
        finish.transform().SetParent(&root.transform(), false);
        const float yaw = shape.bend == D::straight ? 0.0f : (shape.bend == D::right ? kBendYaw : -kBendYaw);
        const float side = shape.bend == D::straight ? 0.0f : (shape.bend == D::right ? 13.0f : -13.0f);
        finish.transform().set_localPosition({side, 0.0f, kPieceLength});
        finish.transform().set_localRotation(Engine::Euler(0, yaw, 0));

        AddLane(root, name + ".lane", true, true);
        // Neither an inactive lane object nor a disabled lane is handed to the spawner.
        AddLane(root, name + ".spareLane", false, true);
        AddLane(root, name + ".closedLane", true, false);

        auto& piece = root.AddComponent<HighwayPiece>();
        piece.finish = finish;
        piece._directionType = shape.bend;
        piece.startType = shape.start;
        piece.finishType = shape.finish;
        pool.push_back(&piece);
        return piece;
    }

    void AddLane(Engine::GameObject& root, const std::string& name, bool active, bool enabled) {
        Engine::GameObject& lane = runtime->CreateObject(name);
        lane.transform().SetParent(&root.transform(), false);
        lane.AddComponent<Corvid::Traffic::TrafficPath>().set_enabled(enabled);
        lane.SetActive(active);
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) runtime->Frame(0.02f);
    }
    void PlacePlayer(Vec3 p) { player->transform().set_position(p); }

    const std::vector<Engine::Ref<HighwayPiece>>& chain() const { return pooling->usedPieces(); }
    HighwayPiece& oldest() const { return *chain().front(); }
    HighwayPiece& newest() const { return *chain().back(); }
};

// Puts the player `ahead` metres beyond the oldest piece's finish connector, along its heading.
inline void PassOldest(RoadScene& s, float ahead) {
    const Engine::Transform& f = s.oldest().finishTransform();
    s.PlacePlayer(f.position() + f.forward() * ahead);
}

}  // namespace Kestrel::Testing
