// The game's named physics layers, the same in every scene.
#pragma once

#include "platform/runtime/runtime.h"

namespace Kestrel::Content {

inline constexpr int kTrafficLayer = 8;      // traffic car colliders
inline constexpr int kPlayerLayer = 9;       // player car colliders
inline constexpr int kRoadLayer = 10;        // road surfaces
inline constexpr int kRoadRailLayer = 11;    // rails and walls
inline constexpr int kJointLayer = 12;       // road expansion joints
inline constexpr int kCheckpointLayer = 13;  // checkpoints: met only by the player car when solid
inline constexpr int kTrafficPathLayer = 14; // lane-path triggers: met by nothing, found by queries

// Names the layers above ("Traffic", "Player", "Road", "RoadRail", "Joint", "Checkpoint",
// "TrafficPath") and sets which of them collide.
void SetUpLayers(Engine::Runtime& runtime);

}  // namespace Kestrel::Content
