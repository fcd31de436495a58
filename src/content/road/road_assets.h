// The highway asset records the road pieces are built from: one set for the whole road, so that
// every piece has the same rails, joints and surface. The collision geometry reads its dimensions
// from them; their materials and models are kept for the road's render meshes.
#pragma once

#include <memory>

#include "highway/double_sided_wall.h"
#include "highway/girder.h"
#include "highway/joint.h"
#include "highway/line_marker.h"
#include "highway/single_sided_wall.h"
#include "highway/surface.h"

namespace Kestrel::Content {

struct RoadAssets {
    Corvid::Highway::Surface surface;
    Corvid::Highway::Joint joint;                // across every carriageway at both piece ends
    Corvid::Highway::LineMarker laneLine;        // dashes between lanes
    Corvid::Highway::SingleSidedWall outerWall;  // the rail on a carriageway's outer edge
    Corvid::Highway::DoubleSidedWall medianWall; // the rails between two carriageways
    Corvid::Highway::Girder girder;              // the deck's structure under the surface
};

// The expressway's records: 20 m wall models 1 m thick, 0.4 m joints, a 0.5 m deck slab.
std::shared_ptr<const RoadAssets> ExpresswayAssets();

}  // namespace Kestrel::Content
