#include "platform/core/Math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace platform {

bool Color::FromHex(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four, so without an alpha pair c[3] stays
    // 1. "#ff8000" becomes 1, 128/255 and 0.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const std::string byte = text.substr(1 + i * 2, 2);
        // strtol alone would take "-1" or " f" as a byte.
        if (!std::isxdigit(static_cast<unsigned char>(byte[0])) || !std::isxdigit(static_cast<unsigned char>(byte[1])))
            return false;
        char* end = nullptr;
        long v = std::strtol(byte.c_str(), &end, 16);
        if (end != byte.c_str() + 2) return false;
        c[i] = static_cast<float>(v) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

namespace math {

Vec2 Normalized(Vec2 v) {
    float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec2(0);
}

Vec3 Normalized(Vec3 v) {
    float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec3(0);
}

// The axis needs no unit length but must not be zero, since normalising divides by its length.
Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat FromEuler(Vec3 d) {
    // z first, then x, then y: a vector is rotated by qz, then qx, then qy.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

float WrapAngle(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (w < 0) w += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the range.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

Vec3 ToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz. Its third column is (cx*sy, -sx, cx*cy) and its second row is
    // (cx*sz, cx*cz, -sx); glm matrices are indexed [column][row].
    Mat3 m = glm::mat3_cast(glm::normalize(qIn));
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near ±90 degrees of pitch cos x nears zero, and with it both arguments of each atan2 below.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only the sum of yaw and roll is defined; put it all in yaw.
        z = 0;
        // With z at 0 the first column is (cos y, 0, -sin y), which gives the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapAngle(x * kRad2Deg), WrapAngle(y * kRad2Deg), WrapAngle(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0)) return Quat(1, 0, 0, 0);
    Vec3 u = Normalized(up);
    if (u == Vec3(0)) u = {0, 1, 0};
    // The order matters: up (0,1,0) crossed with forward (0,0,1) gives right (1,0,0).
    Vec3 r = glm::cross(u, f);
    if (glm::length(r) < 1e-6f) {
        // Forward along up: pick any right axis perpendicular to forward.
        r = glm::cross(std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
        // For a forward of (0,1,0) the first cross gives (0,0,1) and this one (1,0,0), so looking
        // straight up keeps right at +x.
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    Vec3 y = glm::cross(f, r);
    Mat3 m(r, y, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Vec3 ForwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
Vec3 RightOf(const Quat& q) { return q * Vec3(1, 0, 0); }
Vec3 UpOf(const Quat& q) { return q * Vec3(0, 1, 0); }

Vec3 SlerpPoints(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A point at the origin has no direction to turn, so the two are blended in a straight line.
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    Vec3 da = a / la, db = b / lb;
    float dot = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    float theta = std::acos(dot);
    float len = la + (lb - la) * t;
    Vec3 dir;
    // sin(theta) nears zero here and in the opposite case, so the general formula would divide by
    // almost nothing.
    if (theta < 1e-5f) {
        dir = glm::normalize(da + (db - da) * t);
    } else if (kPi - theta < 1e-5f) {
        // Opposite directions: turn about any axis perpendicular to the start.
        Vec3 axis = glm::cross(da, std::abs(da.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        dir = glm::angleAxis(theta * t, glm::normalize(axis)) * da;
    } else {
        float s = std::sin(theta);
        // From (1,0,0) to (0,3,0) at t 0.5 both weights are about 0.707 and the length is 2,
        // giving about (1.41, 1.41, 0).
        dir = da * (std::sin((1 - t) * theta) / s) + db * (std::sin(t * theta) / s);
    }
    return dir * len;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

float Angle(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float DeltaAngle(float a, float b) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, returned as -20.
    float d = WrapAngle(b - a);
    return d > 180.0f ? d - 360.0f : d;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The second test prevents a division by zero when the points coincide and maxDelta is
    // negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
    // quaternions it is the cosine of half the angle, hence the doubling below.
    float dot = std::min(std::abs(glm::dot(from, to)), 1.0f);
    float angle = 2.0f * std::acos(dot) * kRad2Deg;
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    // With 90 degrees to go and 30 allowed, t is 1/3.
    return Slerp(from, to, maxDegrees / angle);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// nearbyint follows the current rounding mode, by default to even: 2.5 gives 2 and 3.5 gives 4.
int RoundToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

bool SegmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    // Slabs: the part of the segment (t in [0, 1]) inside each pair of planes, narrowed axis by axis.
    float t0 = 0, t1 = 1;
    const Vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - a[i]) / d[i], tb = (hi[i] - a[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

Mat4 TRS(Vec3 t, const Quat& r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns equals multiplying by the scale matrix on the right, so scale acts
    // before rotation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1);
    return m;
}

}  // namespace math
}  // namespace platform
