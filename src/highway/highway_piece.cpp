#include "highway/highway_piece.h"

#include <utility>

#include "traffic/traffic_path.h"

namespace Kestrel {

void HighwayPiece::OnCreate() {
    rigidbody = GetComponent<Engine::Rigidbody>();
    FindTrafficPaths();
}

void HighwayPiece::FindTrafficPaths() {
    _trafficPaths.clear();
    for (Corvid::Traffic::TrafficPath* path : gameObject().GetComponentsInChildren<Corvid::Traffic::TrafficPath>(true))
        _trafficPaths.emplace_back(path);
}

void HighwayPiece::CompleteParts() {
    if (!partsToBuild) return;
    std::exchange(partsToBuild, nullptr)();
    FindTrafficPaths();
}

void HighwayPiece::ConnectTo(const Engine::Transform& prevFinish) {
    // A kinematic body follows its object's pose, so writing the pose moves the piece at once (the
    // next append reads the moved finish connector) and the physics world takes it up at its next
    // step; everything of the piece is in its hierarchy and comes along.
    Engine::Transform& start = rigidbody ? rigidbody->transform() : transform();
    const Engine::Vec3 position = prevFinish.position();
    const Engine::Quat rotation = prevFinish.rotation();
    start.set_position(position);
    start.set_rotation(rotation);
}

void HighwayPiece::OnSetUsed() {
    CompleteParts();
    gameObject().SetActive(true);
}

void HighwayPiece::OnSetUnused() { gameObject().SetActive(false); }

}  // namespace Kestrel
