// The game's named physics layers, the same in every scene.
#pragma once

#include "platform/runtime/runtime.h"

namespace Kestrel::Content {

inline constexpr int kTrafficLayer = 8;    // traffic car colliders
inline constexpr int kPlayerLayer = 9;     // player car colliders
inline constexpr int kRoadLayer = 10;      // road surfaces
inline constexpr int kRoadRailLayer = 11;  // rails and walls
inline constexpr int kJointLayer = 12;     // road expansion joints

// Names the layers above ("Traffic", "Player", "Road", "RoadRail", "Joint").
void SetUpLayers(Engine::Runtime& runtime);

}  // namespace Kestrel::Content
