// The drawn road of one piece, from the same plan and records its colliders come from: asphalt
// decks, dashed lane lines and solid edge lines, expansion joints, parapets, box girders under the
// decks and piers down to the ground. Parts are merged by material into a few meshes, children of
// the piece's root (so they move with it) named "Look <material>". Their faces are made when first
// needed (drawn, or asked for their data), from the plan: a piece never drawn keeps none.
#pragma once

#include <memory>

#include "content/road/road_assets.h"
#include "content/road/road_piece_plan.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

// m below the player's deck (the connector's height): where the piers stand. The player's deck
// stays at one height along the whole road, so the ground can be one plane this far below it.
inline constexpr float kGroundDepth = 15.0f;
inline constexpr float kLookStep = 20.0f;        // m per section along the road: a chord of R 900 m
                                                 // strays 6 cm from the arc
inline constexpr float kPierSpacing = 40.0f;     // m between piers, about one girder span
inline constexpr float kGirderDepth = 2.0f;      // m of box girder below the deck slab
inline constexpr float kRailLookHeight = 1.2f;   // m: the rail collider's height over the deck
inline constexpr float kMarkingLift = 0.02f;     // m above the asphalt: clear of depth fighting

void BuildRoadLook(Engine::Scene& scene, Engine::GameObject& root, const RoadPiecePlan& plan,
                   std::shared_ptr<const RoadAssets> assets);

}  // namespace Kestrel::Content
