/*
 * Compares ShortestText with std::to_chars, first for chosen floats such as signed zero, limits
 * and denormals, then for 20000 random ones. The random ones must also read back through strtof as
 * the same value.
 */
#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using platform::ShortestText;

// The desktop's library writes the same text with to_chars: it is the reference.
std::string Reference(float v) {
    char buf[64];
    // to_chars writes no terminating null, so the string must end at the returned pointer.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(ShortestText, WritesWhatToCharsWritesForTheNumbersTheGameWrites) {
    const float cases[] = {0.0f, -0.0f, 1.0f, -1.0f, 60.0f, 540.0f, 0.1f, 0.2f, 0.3f, 1.0f / 3, 2.5f, -2.5f,
                           100000.0f, 1234567.0f, 1e10f, 1.5e-7f, 0.001f, 0.0001f, 123.456f, 405.42175f, 1080.0f,
                           1920.0f, 16777216.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(), 9.999999e-5f, 99999.99f, 1e15f, 1.25e-5f};
    for (float v : cases) EXPECT_EQ(ShortestText(v), Reference(v)) << "bits of " << Reference(v);
}

TEST(ShortestText, WritesWhatToCharsWritesForFloatsOfEveryMagnitude) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    while (checked < 20000) {
        // Random bits rather than random values, so that tiny and huge exponents come up as often
        // as ordinary ones.
        uint32_t b = bits(rng);
        float v;
        std::memcpy(&v, &b, sizeof v);
        // Infinities and NaNs are left out and not counted; a NaN would also fail the comparison
        // with itself below.
        if (!std::isfinite(v)) continue;
        ++checked;
        const std::string text = ShortestText(v);
        ASSERT_EQ(text, Reference(v));
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}

}  // namespace
