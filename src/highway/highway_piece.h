// One ready-made road piece: its start connector is the piece object itself, its finish connector
// the `finish` child; it knows the cross-section at both ends, its bend and its lane paths. It is
// moved only through its own (kinematic) rigid body.
#pragma once

#include <functional>
#include <vector>

#include "highway/highway_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"

namespace Corvid::Traffic { class TrafficPath; }

namespace Kestrel {

class HighwayPiece : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> finish;  // the finish connector, facing the direction of travel
    HighwayDirectionType _directionType = HighwayDirectionType::straight;
    HighwayContactType startType = HighwayContactType::片側2車線;
    HighwayContactType finishType = HighwayContactType::片側2車線;
    Engine::Ref<Engine::Rigidbody> rigidbody;                          // found when created
    std::vector<Engine::Ref<Corvid::Traffic::TrafficPath>> _trafficPaths;  // found when created

    Engine::Transform& startTransform() const { return transform(); }
    Engine::Transform& finishTransform() const { return finish->transform(); }
    HighwayContactType startContactType() const { return startType; }
    HighwayContactType finishContactType() const { return finishType; }
    HighwayDirectionType directionType() const { return _directionType; }
    const std::vector<Engine::Ref<Corvid::Traffic::TrafficPath>>& trafficPaths() const { return _trafficPaths; }

    // Puts the start connector on `prevFinish` (position, then rotation, through the body).
    void ConnectTo(const Engine::Transform& prevFinish);
    void OnSetUsed();
    void OnSetUnused();

    // A piece may be built in two steps: its connectors and body at once, the rest (what the road
    // is made of, its lanes and checkpoints) the first time it goes into use, since most pieces of
    // the pool wait unused for most of a drive and some for all of it. Whoever built the piece
    // sets `partsToBuild`; CompleteParts runs it once (OnSetUsed does, before switching the piece
    // on) and takes up the lane paths it made.
    std::function<void()> partsToBuild;
    void CompleteParts();

protected:
    void OnCreate() override;

private:
    void FindTrafficPaths();
};

}  // namespace Kestrel
