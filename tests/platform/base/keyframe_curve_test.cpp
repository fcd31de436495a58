/*
 * Checks curve evaluation through keys given as time and value, with optional slopes. Keys without
 * slopes ease in and out, Linear gives a straight line, and explicit slopes bend a segment.
 * Outside its keys a curve holds the nearest end value, and an empty curve gives 0.
 */
#include "platform/base/keyframe_curve.h"

#include <gtest/gtest.h>

namespace Kestrel::Engine {
namespace {

// The engine's torque curve: the worked values of the drivetrain's documentation.
TEST(KeyframeCurve, EaseInOutSegmentsGiveTheTorqueCurveValues) {
    // Eased segments pass through the middle of their two values at half time: 3000 lies midway
    // between 1000 and 5000, so 10 + 590 / 2 = 305.
    KeyframeCurve torque{{0, 0}, {1000, 10}, {5000, 600}, {7800, 800}, {8000, 0}};
    const struct { float rpm, torque; } cases[] = {
        {-50, 0}, {0, 0}, {1000, 10}, {3000, 305}, {5000, 600}, {6400, 700}, {7800, 800}, {7900, 400}, {8000, 0}, {9000, 0},
    };
    for (auto c : cases) EXPECT_NEAR(torque.Evaluate(c.rpm), c.torque, 1e-3f) << c.rpm;
}

TEST(KeyframeCurve, LinearCurveIsExactlyLinearAndConstantBeyondItsEnds) {
    KeyframeCurve line = KeyframeCurve::Linear(0, 0, 10000, 1.5f);
    for (float rpm : {0.f, 1000.f, 2500.f, 5000.f, 7777.f, 8000.f, 10000.f}) EXPECT_NEAR(line.Evaluate(rpm), rpm * 1.5e-4f, 1e-6f);
    EXPECT_FLOAT_EQ(line.Evaluate(-10), 0.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(20000), 1.5f);
}

TEST(KeyframeCurve, SlopesShapeTheSegmentAndKeysAreSortedByTime) {
    // One segment 0..2 from 0 to 0 with out-slope 1 and in-slope -1: h10*2 - h11*2 at u = 0.5.
    KeyframeCurve bump{{2, 0, -1, -1}, {0, 0, 1, 1}};
    EXPECT_FLOAT_EQ(bump.keys().front().time, 0.0f);
    // At u = 0.5, h10 is 0.125 and h11 is -0.125, so the two slopes add 0.25 each. The keys were
    // given in reverse order, so this also relies on the sorting.
    EXPECT_NEAR(bump.Evaluate(1.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(KeyframeCurve().Evaluate(3), 0.0f);
    KeyframeCurve single{{5, 7}};
    EXPECT_FLOAT_EQ(single.Evaluate(-1), 7.0f);
    EXPECT_FLOAT_EQ(single.Evaluate(100), 7.0f);
}

}  // namespace
}  // namespace Kestrel::Engine
