// Vectors compared component by component within a tolerance, as an assertion that shows both
// vectors when it fails and points at the line of the check:
//     EXPECT_TRUE(VecNear(mark.start, hit.point, 1e-5f)) << "strip start";
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/math.h"

namespace Kestrel::Testing {

inline ::testing::AssertionResult VecNear(Engine::Vec3 actual, Engine::Vec3 expected, float tolerance = 1e-5f) {
    const float dx = std::fabs(actual.x - expected.x), dy = std::fabs(actual.y - expected.y);
    const float dz = std::fabs(actual.z - expected.z);
    if (dx <= tolerance && dy <= tolerance && dz <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                         << tolerance << " of (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << "): off by (" << dx << ", " << dy << ", " << dz << ")";
}

}  // namespace Kestrel::Testing
