#include "state/G.h"

#include <cmath>
#include <cstdio>

std::string G::FormatNum(int num) {
    // One digit after the point, rounded half away from zero on the exact value of the single
    // precision quotient (widened to double so that the rounding itself adds no error).
    auto oneDecimal = [](float v, const char* unit) {
        char buf[32];
        double r = std::round(static_cast<double>(v) * 10.0) / 10.0;
        std::snprintf(buf, sizeof buf, "%.1f%s", r, unit);
        return std::string(buf);
    };
    if (num > 1000000000) return oneDecimal(static_cast<float>(num) / 1e9f, "B");
    if (num > 1000000) return oneDecimal(static_cast<float>(num) / 1e6f, "M");
    if (num > 1000) return oneDecimal(static_cast<float>(num) / 1000.0f, "K");
    return std::to_string(num);
}

std::string G::FormatTime(int num) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", num / 60, num % 60);
    return buf;
}

float G::PointToAngle(platform::Vec3 p31, platform::Vec3 p32) {
    return std::atan2(p32.z - p31.z, p32.x - p31.x) * 180.0f / platform::math::kPi;
}
