// One segment of a uniform Catmull-Rom spline, as a Hermite segment whose tangents are half the
// span between each end's neighbours. An open path's end has no neighbour beyond it; there the
// segment's own chord stands in, so no point has to be invented.
#pragma once

#include <optional>

#include "traffic/hermite_curve.h"

namespace Corvid::Utility::Curve {

class CatmullRomSpline : public ParametricCurve {
public:
    using Vec3 = Kestrel::Engine::Vec3;

    std::optional<Vec3> p00;  // waypoint before p0, if any
    Vec3 p0, p1;              // the segment's ends
    std::optional<Vec3> p11;  // waypoint after p1, if any
    Vec3 v0, v1;              // derived tangents
    HermiteCurve hermiteCurve;

    CatmullRomSpline(std::optional<Vec3> p00_, Vec3 p0_, Vec3 p1_, std::optional<Vec3> p11_);

    Vec3 Position(float t) const override { return hermiteCurve.Position(t); }
    Vec3 Direction(float t) const override { return hermiteCurve.Direction(t); }
};

}  // namespace Corvid::Utility::Curve
