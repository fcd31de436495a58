#include "content/layers.h"

namespace Kestrel::Content {

void SetUpLayers(Engine::Runtime& runtime) {
    Engine::Layers& layers = runtime.layers();
    layers.SetName(kTrafficLayer, "Traffic");
    layers.SetName(kPlayerLayer, "Player");
    layers.SetName(kRoadLayer, "Road");
    layers.SetName(kRoadRailLayer, "RoadRail");
    layers.SetName(kJointLayer, "Joint");
}

}  // namespace Kestrel::Content
