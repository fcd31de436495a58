// Builds one road piece as a game-object hierarchy. The root is the start connector (at the
// scene's origin, facing +z, until the chain places it) and carries the HighwayPiece, a kinematic
// rigid body and the RoadPieceLayout it was built from; below it:
//   Finish            the finish connector, on the reference line, facing the direction of travel
//   Surface, Joint    deck boxes on "Road" and 0.4 m joint strips on "Joint" at both ends, flush
//   Rail              rail boxes on "RoadRail" along both edges of every carriageway
//   Lane c.k          one TrafficPath per lane in its direction of travel, its trigger box over
//                     the lane's first 10 m on "TrafficPath", its waypoints as children
//   Checkpoint k      across the player's carriageway on "Checkpoint", a trigger with its own
//                     kinematic body (so that, made solid, it stops the player and not traffic)
#pragma once

#include <memory>

#include "content/road/road_assets.h"
#include "content/road/road_piece_plan.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

inline constexpr float kWaypointSpacing = 20.0f;     // m between a lane's waypoints
inline constexpr float kCheckpointSpacing = 45.0f;   // m at most between checkpoints along a piece
inline constexpr float kCheckpointHeight = 2.35f;    // m above the deck: 2.3 m over a car's origin,
                                                     // which rests 5 cm above the surface
inline constexpr float kCheckpointTall = 4.6f;       // m, box height: a solid one stops any car
inline constexpr float kCheckpointThickness = 1.0f;  // m along the road
inline constexpr float kLaneTriggerLength = 10.0f;   // m of a lane's start a lost car's 6 m search finds

// Now: everything at once. OnFirstUse: the root, its body, the Finish connector and the
// components; the rest when the piece first goes into use (HighwayPiece::CompleteParts).
enum class RoadPieceParts { Now, OnFirstUse };

Engine::GameObject& BuildRoadPiece(Engine::Scene& scene, const RoadPiecePlan& plan,
                                   std::shared_ptr<const RoadAssets> assets, RoadPieceParts when = RoadPieceParts::Now);

}  // namespace Kestrel::Content
