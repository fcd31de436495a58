// The highway scene: every road piece of the pool, built once and kept for the whole run. The
// initial piece lies at the origin facing +z; the others wait parked out of sight until the chain
// takes them.
#pragma once

#include "highway/highway_piece.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

inline constexpr const char* kHighwayScene = "Highway";

void BuildHighwayScene(Engine::Scene& scene);

// The piece the player starts on, or null when no highway scene is loaded.
HighwayPiece* FindInitialPiece(Engine::Runtime& runtime);

}  // namespace Kestrel::Content
