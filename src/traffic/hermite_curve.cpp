/*
 * Evaluates the segment in power form, building the coefficients from the ends and tangents on
 * each call, so changed fields take effect at once.
 */
#include "traffic/hermite_curve.h"

namespace Corvid::Utility::Curve {

using Kestrel::Engine::Vec3;

// Power-basis coefficients: P(t) = p0 + v0 t + b t² + a t³.
static Vec3 CubicA(const HermiteCurve& c) { return c.p0 * 2.0f - c.p1 * 2.0f + c.v0 + c.v1; }
static Vec3 CubicB(const HermiteCurve& c) { return c.p1 * 3.0f - c.p0 * 3.0f - c.v0 * 2.0f - c.v1; }

Vec3 HermiteCurve::Position(float t) const {
    const Vec3 a = CubicA(*this), b = CubicB(*this);
    return p0 + v0 * t + b * (t * t) + a * (t * t * t);
}

Vec3 HermiteCurve::Direction(float t) const {
    const Vec3 a = CubicA(*this), b = CubicB(*this);
    // The derivative of the cubic, normalised, so the tangents' size affects its direction but not
    // its length.
    return (v0 + b * (2.0f * t) + a * (3.0f * t * t)).Normalized();
}

}  // namespace Corvid::Utility::Curve
