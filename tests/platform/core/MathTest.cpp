/*
 * Pins down the conventions of the math helpers with values worked out by hand: +z is forward, +x
 * right and +y up, angles are in degrees, and Euler angles apply z first, then x, then y.
 * Rotations are mostly checked by what they do to a vector, since a quaternion and its negative
 * are the same rotation.
 */
#include <gtest/gtest.h>

#include "VecExpect.h"

#include "platform/core/Math.h"

using namespace platform;

namespace {


TEST(Space, YawNinetyTurnsForwardIntoRight) {
    ExpectVec(math::FromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(math::FromEuler({0, -90, 0}) * Vec3(0, 0, 1), {-1, 0, 0});
}

TEST(Space, CameraPitchLooksDownAlongForward) {
    // (48.064, 0, 0): the camera's +z tilts down towards +z and -y.
    Vec3 f = math::ForwardOf(math::FromEuler({48.064f, 0, 0}));
    float a = 48.064f * math::kDeg2Rad;
    ExpectVec(f, {0, -std::sin(a), std::cos(a)});
}

TEST(Space, EulerOrderIsZThenXThenY) {
    Quat q = math::FromEuler({30, 40, 50});
    // In a quaternion product the rightmost factor acts first: 50 degrees about z, then 30 about
    // x, then 40 about y.
    Quat manual = math::AngleAxis(40, {0, 1, 0}) * math::AngleAxis(30, {1, 0, 0}) * math::AngleAxis(50, {0, 0, 1});
    ExpectVec(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

TEST(Space, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},      {{0, -90, 0}, {0, 270, 0}},
        {{-20, 190, 5}, {340, 190, 5}}, {{48.064f, 0, 0}, {48.064f, 0, 0}}, {{0, 45, -90}, {0, 45, 270}},
    };
    // Angles come back within 0 to 360, so -90 returns as 270. The tolerance is wide because the
    // values are degrees that went through a quaternion.
    for (auto& c : cases) ExpectVec(math::ToEuler(math::FromEuler(c.in)), c.out, 1e-2f);
}

TEST(Space, LookRotationPutsZOnTheDirection) {
    for (Vec3 d : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(1, 0, 1), Vec3(0.3f, -0.5f, 0.8f)}) {
        Quat q = math::LookRotation(d, {0, 1, 0});
        ExpectVec(math::ForwardOf(q), glm::normalize(d));
        EXPECT_NEAR(math::RightOf(q).y, 0, 1e-5f);  // no roll
    }
    ExpectVec(math::ToEuler(math::LookRotation({1, 0, 0})), {0, 90, 0}, 1e-3f);
    // Straight up keeps a well-defined rotation.
    ExpectVec(math::ForwardOf(math::LookRotation({0, 1, 0})), {0, 1, 0});
}

TEST(Vectors, NormalizeUsesTheJoystickDeadLength) {
    // A length this small counts as zero and gives the zero vector, so there is no division by a
    // vanishing length.
    EXPECT_EQ(math::Normalized(Vec2(0.000005f, 0)), Vec2(0));
    EXPECT_EQ(math::Normalized(Vec2(0, 0)), Vec2(0));
    Vec2 n = math::Normalized(Vec2(3, 4));
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.y, 0.8f, 1e-6f);
}

TEST(Vectors, SlerpOfPointsTurnsAtConstantRateAndClampsT) {
    Vec3 a(10, 0, 0), b(0, 20, 0);
    ExpectVec(math::SlerpPoints(a, b, 0), a);
    ExpectVec(math::SlerpPoints(a, b, 1), b);
    ExpectVec(math::SlerpPoints(a, b, 2), b);
    ExpectVec(math::SlerpPoints(a, b, -1), a);
    Vec3 mid = math::SlerpPoints(a, b, 0.5f);
    // Length and direction are blended separately: halfway between 10 and 20 is 15, at 45 degrees.
    // A straight blend would give (5, 10, 0), only about 11.2 long.
    EXPECT_NEAR(glm::length(mid), 15, 1e-4f);
    EXPECT_NEAR(math::Angle(mid, a), 45, 1e-3f);
}

TEST(Vectors, RoundToEvenAndAngles) {
    // Ties go to the even neighbour, so 2.5 goes down and 3.5 goes up.
    EXPECT_EQ(math::RoundToEven(2.5f), 2);
    EXPECT_EQ(math::RoundToEven(3.5f), 4);
    EXPECT_EQ(math::RoundToEven(2.6f), 3);
    // The shorter way round: 10 - 350 = -340, and a full turn more is 20.
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(math::WrapAngle(-30), 330);
}

TEST(MathHelpers, SegmentThroughABox) {
    const Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
    // For the missed corner, x + y is -4 all along the segment but at least -2 in the box,
    // although the ranges on each axis overlap.
    struct Case {
        Vec3 a, b;
        bool hits;
    } cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, true},     // straight through
        {{-5, 0, 0}, {-2, 0, 0}, false},   // stops short
        {{0, 0, 0}, {0, 0, 0.5f}, true},   // inside
        {{-5, 2, 0}, {5, 2, 0}, false},    // passes above
        {{-5, -5, 0}, {5, 5, 0}, true},    // through the corner region diagonally
        {{-5, 1, 0}, {1, -5, 0}, false},   // misses the corner
        {{1, 1, 1}, {3, 3, 3}, true},      // touches a corner
        {{0, 5, 0}, {0, 1.5f, 0}, false},  // along an axis, short of the face
    };
    for (const Case& c : cases) EXPECT_EQ(math::SegmentHitsBox(c.a, c.b, lo, hi), c.hits) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
}

TEST(Colors, HexParsing) {
    Color c;
    EXPECT_TRUE(Color::FromHex("#ff000080", c));
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(Color::FromHex("ff0000", c));
    EXPECT_FALSE(Color::FromHex("#gg0000", c));
    // Signs and blanks are not hex digits, though strtol would take them.
    EXPECT_FALSE(Color::FromHex("#-1ffff", c));
    EXPECT_FALSE(Color::FromHex("#+fffff", c));
    EXPECT_FALSE(Color::FromHex("# fffff", c));
    // Red is still 1 from the first parse after all the refused texts.
    EXPECT_FLOAT_EQ(c.r, 1);
}

}  // namespace
