// Comparing vectors in tests, component by component within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/Math.h"

inline void ExpectVec(platform::Vec3 a, platform::Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
