// A cubic Hermite segment: given end points and the tangents there.
#pragma once

#include "traffic/parametric_curve.h"

namespace Corvid::Utility::Curve {

class HermiteCurve : public ParametricCurve {
public:
    using Vec3 = Kestrel::Engine::Vec3;

    Vec3 p0, v0, p1, v1;  // start, tangent at start, end, tangent at end

    HermiteCurve(Vec3 p0_, Vec3 v0_, Vec3 p1_, Vec3 v1_) : p0(p0_), v0(v0_), p1(p1_), v1(v1_) {}

    Vec3 Position(float t) const override;
    Vec3 Direction(float t) const override;
};

}  // namespace Corvid::Utility::Curve
