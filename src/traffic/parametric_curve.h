// A curve through space driven by one parameter t: 0 at its start, 1 at its end, and continued
// beyond both ends rather than clamped.
#pragma once

#include "platform/base/math.h"

namespace Corvid::Utility::Curve {

class ParametricCurve {
public:
    virtual ~ParametricCurve() = default;
    virtual Kestrel::Engine::Vec3 Position(float t) const = 0;
    // Unit tangent at t; the zero vector where the curve stands still.
    virtual Kestrel::Engine::Vec3 Direction(float t) const = 0;
};

}  // namespace Corvid::Utility::Curve
