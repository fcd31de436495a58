/*
 * Checks the Hermite segment by its ends, tangents and derivative, then the Catmull-Rom spline
 * that derives its two tangents from neighbouring waypoints and hands them to such a segment. The
 * parameter t runs from 0 to 1 between the waypoints, and several tests go outside that range on
 * purpose.
 */
#include <gtest/gtest.h>

#include <optional>

#include "traffic/catmull_rom_spline.h"
#include "traffic/hermite_curve.h"
#include "../support/vec_near.h"

namespace Corvid::Utility::Curve {
namespace {

using Kestrel::Engine::Vec3;
using Kestrel::Testing::VecNear;

TEST(HermiteCurve, MeetsItsEndsWithItsTangents) {
    // The arguments are start, start tangent, end, end tangent.
    const HermiteCurve c({1, 2, 3}, {4, 0, -2}, {-5, 7, 11}, {0, 3, 1});
    EXPECT_TRUE(VecNear(c.Position(0), {1, 2, 3}));
    EXPECT_TRUE(VecNear(c.Position(1), {-5, 7, 11}, 1e-4f));
    EXPECT_TRUE(VecNear(c.Direction(0), Vec3{4, 0, -2}.Normalized()));
    EXPECT_TRUE(VecNear(c.Direction(1), Vec3{0, 3, 1}.Normalized()));
    // The derivative from a central difference agrees with Direction inside the segment.
    const float h = 1e-3f;
    // Both sides are normalised, so this compares heading only, not speed.
    const Vec3 numeric = ((c.Position(0.4f + h) - c.Position(0.4f - h)) / (2 * h)).Normalized();
    EXPECT_TRUE(VecNear(c.Direction(0.4f), numeric, 1e-3f));
}

TEST(HermiteCurve, DirectionIsZeroWhereTheCurveStandsStill) {
    const Vec3 p{3, 4, 5};
    const HermiteCurve still(p, {0, 0, 0}, p, {0, 0, 0});
    // A zero derivative has no heading; the result must be exactly zero, not the NaN of a division
    // by zero length.
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) EXPECT_EQ(still.Direction(t), Vec3::Zero()) << t;
    const CatmullRomSpline collapsed(p, p, p, p);
    EXPECT_EQ(collapsed.Direction(0.3f), Vec3::Zero());
}

TEST(CatmullRomSpline, WithoutNeighboursIsTheStraightChordAtConstantSpeed) {
    const Vec3 p0{0, 1, 0}, p1{6, 1, 8};
    const CatmullRomSpline s(std::nullopt, p0, p1, std::nullopt);
    // Both tangents equal the chord (6, 0, 8), which cancels the square and cubic terms. The chord
    // is 10 long, so the heading is (0.6, 0, 0.8) at every t.
    EXPECT_TRUE(VecNear(s.v0, p1 - p0));
    EXPECT_TRUE(VecNear(s.v1, p1 - p0));
    EXPECT_TRUE(VecNear(s.Position(0.5f), {3, 1, 4}));
    EXPECT_TRUE(VecNear(s.Position(0.25f), {1.5f, 1, 2}));
    for (float t : {-0.5f, 0.0f, 0.3f, 1.0f, 1.2f}) EXPECT_TRUE(VecNear(s.Direction(t), {0.6f, 0, 0.8f}));
}

TEST(CatmullRomSpline, InnerTangentsAreHalfTheSpanBetweenNeighbours) {
    const Vec3 a{-4, 0, -4}, b{0, 0, 0}, c{10, 0, 0}, d{12, 0, 6};
    const CatmullRomSpline both(a, b, c, d);
    // Here v0 is (14, 0, 4) / 2 = (7, 0, 2) and v1 is (12, 0, 6) / 2 = (6, 0, 3).
    EXPECT_TRUE(VecNear(both.v0, (c - a) * 0.5f));
    EXPECT_TRUE(VecNear(both.v1, (d - b) * 0.5f));
    EXPECT_TRUE(VecNear(both.hermiteCurve.v0, both.v0));
    EXPECT_TRUE(VecNear(both.Position(1), c, 1e-4f));
    // One neighbour missing: that end uses the chord.
    const CatmullRomSpline open(std::nullopt, b, c, d);
    EXPECT_TRUE(VecNear(open.v0, c - b));
    EXPECT_TRUE(VecNear(open.v1, (d - b) * 0.5f));
}

TEST(CatmullRomSpline, ContinuesTheCubicBeyondItsEnd) {
    const CatmullRomSpline s(Vec3{-10, 0, 0}, Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{10, 0, 10});
    const HermiteCurve& h = s.hermiteCurve;
    // Cubic and square coefficients of the Hermite form written out as a polynomial in t.
    const Vec3 a = h.p0 * 2 - h.p1 * 2 + h.v0 + h.v1, b = h.p1 * 3 - h.p0 * 3 - h.v0 * 2 - h.v1;
    const float t = 1.2f;
    EXPECT_TRUE(VecNear(s.Position(t), h.p0 + h.v0 * t + b * (t * t) + a * (t * t * t), 1e-4f));
    // v1 is (5, 0, 5), so z is 5t³ - 5t², about 1.44 at t = 1.2.
    EXPECT_GT(s.Position(t).z, 0.5f);  // bent on toward the next waypoint, not stopped at p1
    EXPECT_NE(s.Position(t), s.Position(1));
}

}  // namespace
}  // namespace Corvid::Utility::Curve
