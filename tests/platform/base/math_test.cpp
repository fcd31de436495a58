/*
 * Pins down the conventions and edge cases of the vector, quaternion and matrix helpers, then the
 * exact output of the seeded random generator. The rotation tests mostly turn a known axis and
 * look at where it lands, because one rotation can be written in several ways. Degenerate input
 * such as zero lengths and opposite directions must give a defined result. The random tests depend
 * on the order of draws, as each draw moves its stream on.
 */
#include "platform/base/math.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/random.h"
#include "../../support/vec_near.h"

namespace Kestrel::Engine {
namespace {

using Kestrel::Testing::VecNear;

TEST(Math, FrameConventionYUpZForwardXRight) {
    EXPECT_TRUE(VecNear(Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward()));
    EXPECT_TRUE(VecNear(AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right()));  // a positive yaw turns right
    EXPECT_TRUE(VecNear(Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right()));
    EXPECT_TRUE(VecNear(Euler(90, 0, 0) * Vec3::Forward(), -Vec3::Up()));  // a positive pitch tips the nose down
    EXPECT_TRUE(VecNear(Euler(0, 0, 90) * Vec3::Up(), -Vec3::Right()));
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {350, 90.5f, 0}, {45, 270, 180}, {0, 0, 0}, {89, 10, 5}};
    for (Vec3 e : cases) {
        Quat q = Euler(e);
        // Compares the rotations and not the angles, since different angles can name the same
        // turn: a pitch of 350 is also -10. The case with a pitch of 89 sits close to the pole at
        // 90, where yaw and roll become hard to tell apart.
        Quat back = Euler(EulerAngles(q));
        EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    // Order: roll, then pitch, then yaw, so that yaw is always about world up.
    EXPECT_TRUE(VecNear(Euler(30, 90, 0) * Vec3::Forward(),
                        AngleAxis(90, Vec3::Up()) * (AngleAxis(30, Vec3::Right()) * Vec3::Forward())));
}

TEST(Math, LookRotationFacesForwardWithUpInPlane) {
    Vec3 fwd = Vec3(1, 0, 1).Normalized();
    Quat q = LookRotation(fwd, Vec3::Up());
    EXPECT_TRUE(VecNear(q * Vec3::Forward(), fwd));
    // The direction is level, so world up is already perpendicular to it and must come through
    // unchanged.
    EXPECT_TRUE(VecNear(q * Vec3::Up(), Vec3::Up()));
    // A degenerate up still faces forward.
    EXPECT_TRUE(VecNear(LookRotation(Vec3::Up(), Vec3::Up()) * Vec3::Forward(), Vec3::Up()));
    // No direction to face gives no rotation, compared exactly.
    EXPECT_EQ(LookRotation(Vec3::Zero()), Quat::Identity());
    EXPECT_TRUE(VecNear(LookRotation(-Vec3::Forward()) * Vec3::Forward(), -Vec3::Forward()));
}

TEST(Math, SlerpAngleAndRotateTowards) {
    Quat a = Quat::Identity(), b = Euler(0, 90, 0);
    EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Angle(a, Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    EXPECT_NEAR(Angle(RotateTowards(a, b, 30), a), 30.0f, 1e-3f);
    // The step is larger than the 90 degrees between the two, so the result must be the target
    // itself, with no overshoot.
    EXPECT_EQ(RotateTowards(a, b, 180), b);
    EXPECT_NEAR(Angle(Slerp(a, b, 2.0f), b), 0.0f, 1e-3f) << "t is clamped";
    EXPECT_TRUE(VecNear(FromToRotation(Vec3::Forward(), Vec3::Right()) * Vec3::Forward(), Vec3::Right()));
    // Opposite directions have a zero cross product and so no single axis to turn about. The test
    // asks only where forward lands, which leaves the choice of axis open.
    EXPECT_TRUE(VecNear(FromToRotation(Vec3::Forward(), -Vec3::Forward()) * Vec3::Forward(), -Vec3::Forward()));
}

TEST(Math, VectorHelpersGuardZeroLengths) {
    EXPECT_EQ(Vec3(1e-6f, 0, 0).Normalized(), Vec3::Zero());
    EXPECT_EQ(Vec3(0.00001f, 0, 0).Normalized(), Vec3::Zero()) << "0.00001 or less normalises to zero";
    // The angle to a zero vector is undefined; it has to come out as 0 and not as NaN.
    EXPECT_EQ(Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
    EXPECT_NEAR(Angle(Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    // A full step would reach 1.2, so the value stops at the target.
    EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
    // Takes the short way across the wrap, +20 and not -340. A difference of exactly half a turn
    // comes out as +180.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 190), 180.0f);
    EXPECT_TRUE(VecNear(ProjectOnPlane({1, 2, 3}, Vec3::Up()), {1, 0, 3}));
}

TEST(Math, Mat3MatchesQuaternionRotation) {
    Quat q = Euler(12, 34, 56);
    Vec3 v{0.3f, -1.2f, 2.5f};
    EXPECT_TRUE(VecNear(Mat3::FromQuat(q) * v, q * v));
    Mat3 m = Mat3::FromQuat(q);
    // The transpose of a rotation matrix is its inverse, so the product must leave the vector as
    // it was.
    EXPECT_TRUE(VecNear((m.Transposed() * m) * v, v));
}

TEST(Random, SeededStreamsRepeatAndRangesIncludeBothEnds) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
    Random r(7);
    bool lo = false, hi = false;
    // With three possible values, 2000 draws make it practically impossible to miss an end by
    // chance. The float draws share the stream with the integers.
    for (int i = 0; i < 2000; ++i) {
        int v = r.RangeInclusive(0, 2);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        lo |= v == 0;
        hi |= v == 2;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(lo && hi);
}

// The mapping from the generator's bits to ranges is the game's own, so these hold with every
// standard library: a seed plays the same drive on the desktop and on a phone.
TEST(Random, OneSeedGivesTheSameDrawsWhateverTheStandardLibrary) {
    // One stream serves the checks down to the full int range, so adding, removing or reordering a
    // draw changes the values expected after it.
    Random r(2024);
    for (int expected : {5, 7, 6, 7, 1, 5}) EXPECT_EQ(r.RangeInclusive(0, 9), expected);
    for (int expected : {-912383, 786095, -589962}) EXPECT_EQ(r.RangeInclusive(-1000000, 1000000), expected);
    for (float expected : {0.974603176f, -0.787874222f, -0.92529285f}) EXPECT_EQ(r.Range(-1.0f, 1.0f), expected);
    // This range has 2^32 values, one more than a 32-bit unsigned width can hold, so the width
    // needs its own handling.
    EXPECT_EQ(r.RangeInclusive(INT32_MIN, INT32_MAX), 975988963) << "the whole int range is the raw bits";
    // A span just over 2^31 rejects about a third of the raw draws; the survivors stay fixed too.
    Random wide(99);
    // The range holds 3,000,000,000 values, more than a signed int can count. Each rejected draw
    // uses up generator output, so the expected values also fix how rejection is done.
    for (int expected : {516835660, 667619014, -35764804, 976485511, 702187819, -1405660841})
        EXPECT_EQ(wide.RangeInclusive(-1500000000, 1499999999), expected);
    EXPECT_EQ(Random(1).RangeInclusive(4, 4), 4);
    // The ends are not swapped when the high one lies below the low one.
    EXPECT_EQ(Random(1).RangeInclusive(4, -4), 4) << "an empty range gives its low end";
}

}  // namespace
}  // namespace Kestrel::Engine
