/*
 * Derives the two end tangents from the neighbouring waypoints and hands them to a Hermite
 * segment, which does the evaluation.
 */
#include "traffic/catmull_rom_spline.h"

namespace Corvid::Utility::Curve {

using Kestrel::Engine::Vec3;

static Vec3 StartTangent(const std::optional<Vec3>& p00, Vec3 p0, Vec3 p1) { return p00 ? (p1 - *p00) * 0.5f : p1 - p0; }
static Vec3 EndTangent(const std::optional<Vec3>& p11, Vec3 p0, Vec3 p1) { return p11 ? (*p11 - p0) * 0.5f : p1 - p0; }

// The Hermite segment reads v0 and v1, so both must stay declared before it: members initialise in
// declaration order.
CatmullRomSpline::CatmullRomSpline(std::optional<Vec3> p00_, Vec3 p0_, Vec3 p1_, std::optional<Vec3> p11_)
    : p00(p00_),
      p0(p0_),
      p1(p1_),
      p11(p11_),
      v0(StartTangent(p00_, p0_, p1_)),
      v1(EndTangent(p11_, p0_, p1_)),
      hermiteCurve(p0_, v0, p1_, v1) {}

}  // namespace Corvid::Utility::Curve
