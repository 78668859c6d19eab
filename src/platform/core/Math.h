// Vectors, rotations and the space conventions of the game.
//
// Space: metres, left-handed, y up, +x right, +z forward. A yaw of +90 degrees turns +z into +x.
// Euler angles are degrees and apply z first, then x, then y (q = qy * qx * qz), so a pitch of
// +48 degrees tilts the forward axis down. Screen positions are pixels from the bottom-left, y up.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// Linear colour with alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "#rrggbb" or "#rrggbbaa"; returns false and leaves `out` alone on a malformed text.
    static bool FromHex(const std::string& text, Color& out);
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Vectors shorter than this normalise to zero (the joystick's dead-length rule).
constexpr float kNormalizeEpsilon = 0.00001f;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }

// Unit vector along v, or zero when |v| <= 0.00001.
Vec2 Normalized(Vec2 v);
Vec3 Normalized(Vec3 v);

// Rotation from Euler angles in degrees (z, then x, then y).
Quat FromEuler(Vec3 degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
// Rotation whose +z points along `forward` and whose +y leans towards `up`. A zero forward gives
// the identity; a forward parallel to `up` keeps the turn about the other axes well defined.
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
// Rotation of `degrees` about `axis`.
Quat AngleAxis(float degrees, Vec3 axis);

Vec3 ForwardOf(const Quat& q);
Vec3 RightOf(const Quat& q);
Vec3 UpOf(const Quat& q);

// Spherical interpolation of two points taken as vectors from the origin: the direction turns at a
// constant angular rate while the length changes linearly. t is clamped to [0, 1].
Vec3 SlerpPoints(Vec3 a, Vec3 b, float t);
// Rotation interpolation along the shorter arc, t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);

// Angle in degrees between two directions, 0..180.
float Angle(Vec3 a, Vec3 b);
// Shortest signed difference b - a of two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
// Angle in degrees wrapped into [0, 360).
float WrapAngle(float degrees);
// Moves `current` towards `target` by at most `maxDelta`, never past it.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Clamp01(float v);
float Lerp(float a, float b, float t);
// Nearest whole number; halves go to the even neighbour.
int RoundToEven(float v);
// Distance in the ground plane (x and z only).
inline float DistanceXZ(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
// True when the segment from a to b passes through the axis-aligned box [lo, hi] (or lies in it).
bool SegmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi);

// Matrix of a translation, rotation and scale (applied scale first, then rotation, then translation).
Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);

}  // namespace math
}  // namespace platform
