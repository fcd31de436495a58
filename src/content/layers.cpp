#include "content/layers.h"

#include "platform/physics/physics_world.h"

namespace Kestrel::Content {

void SetUpLayers(Engine::Runtime& runtime) {
    Engine::Layers& layers = runtime.layers();
    layers.SetName(kTrafficLayer, "Traffic");
    layers.SetName(kPlayerLayer, "Player");
    layers.SetName(kRoadLayer, "Road");
    layers.SetName(kRoadRailLayer, "RoadRail");
    layers.SetName(kJointLayer, "Joint");
    layers.SetName(kCheckpointLayer, "Checkpoint");
    layers.SetName(kTrafficPathLayer, "TrafficPath");

    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(runtime);
    // A solid checkpoint is a barrier behind the player car; traffic drives through it.
    for (int l = 0; l < Engine::Layers::kCount; ++l) {
        physics.IgnoreLayerCollision(kCheckpointLayer, l, l != kPlayerLayer);
        physics.IgnoreLayerCollision(kTrafficPathLayer, l, true);
    }
    // The road's own parts never meet one another: pieces lie across each other in the pool, and
    // their triggers would otherwise pair with every overlapping piece.
    const int road[] = {kRoadLayer, kRoadRailLayer, kJointLayer};
    for (int a : road)
        for (int b : road) physics.IgnoreLayerCollision(a, b, true);
}

}  // namespace Kestrel::Content
