#include "content/road/road_assets.h"

namespace Kestrel::Content {

std::shared_ptr<const RoadAssets> ExpresswayAssets() {
    static const std::shared_ptr<const RoadAssets> assets = [] {
        auto a = std::make_shared<RoadAssets>();
        a->surface.material = {"Asphalt", {0.22f, 0.22f, 0.24f, 1}};
        a->surface.physicMaterial = {0.9f, 1.0f, 0.0f};  // dry asphalt: grippy, no bounce
        a->joint.material = {"ExpansionJoint", {0.45f, 0.45f, 0.47f, 1}};
        a->joint.length = 0.4f;  // m along the road: a finger joint of a long viaduct span
        a->joint.width = 3.5f;   // m, one lane; it is repeated across the carriageway
        a->laneLine.material = {"LaneLine", {0.95f, 0.95f, 0.95f, 1}};
        // Rails are cut into 20 m pieces on curves (a chord of R 900 m strays 6 cm from the arc).
        a->outerWall.wallLength = 20.0f;
        a->outerWall.wallWidth = 1.0f;
        a->medianWall.wallLength = 20.0f;
        a->medianWall.wallWidth = 1.0f;
        a->girder.width = 12.0f;
        a->girder.length = 40.0f;  // m, one span between piers
        a->girder.height = 0.5f;   // m, the deck slab the surface lies on
        return a;
    }();
    return assets;
}

}  // namespace Kestrel::Content
