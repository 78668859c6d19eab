#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string ShortestText(float v) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The fewest significant digits that read back as the same float, in scientific form.
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    std::string text = buf;
    std::string sign;
    if (text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, e);
    if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    // As plain decimals, and in scientific form with a two-digit exponent at least ("1e+10").
    std::string plain;
    if (exponent >= 0) {
        if (exponent + 1 >= n) {
            // A whole number: its exact digits, as long as the shortest ones padded with zeros.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
            plain = whole;
        } else {
            plain = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    std::string scientific = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exp;
    // The shorter of the two; plain decimals when they are as short.
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

}  // namespace platform
