#include "content/highway_scenes.h"

#include "content/road/piece_catalogue.h"
#include "content/road/road_assets.h"
#include "content/road/road_piece_builder.h"

namespace Kestrel::Content {

namespace {
// Pieces not in the chain wait here: away from the drive, so that nothing meets them in the
// moment before the chain deactivates them.
constexpr Engine::Vec3 kParking{0, -2000, 0};  // m
}  // namespace

void BuildHighwayScene(Engine::Scene& scene) {
    const auto assets = ExpresswayAssets();
    for (const RoadPiecePlan& plan : HighwayPieceCatalogue()) {
        // The initial piece is in use from the start; the others are made whole when first used.
        const bool initial = plan.name == kInitialPieceName;
        Engine::GameObject& piece = BuildRoadPiece(scene, plan, assets, initial ? RoadPieceParts::Now : RoadPieceParts::OnFirstUse);
        if (!initial) piece.transform().set_position(kParking);
    }
}

HighwayPiece* FindInitialPiece(Engine::Runtime& runtime) {
    Engine::GameObject* o = runtime.Find(kInitialPieceName);
    return o ? o->GetComponent<HighwayPiece>() : nullptr;
}

}  // namespace Kestrel::Content
