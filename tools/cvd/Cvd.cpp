/*
 * Takes colours from sRGB values to linear light, through a 3 x 3 matrix and back, for one colour
 * or for a picture pixel by pixel. Luminance and contrast are worked out in the same linear light,
 * while Distance and Mean stay in sRGB values. Nothing is kept between calls, and simulating a
 * picture leaves the input as it was and returns a new one.
 */
#include "Cvd.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace cvd {
namespace {

// The sRGB curve is a straight line near black and a power above it: 10 / 255 = 0.039 takes the
// line and gives 0.0030, while 11 / 255 = 0.043 takes the power.
double ToLinear(double c8) {
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ToSrgb(double lin) {
    // The matrices have weights below 0 and above 1, so a strong colour can leave the range: pure
    // green under protanopia gives a red of 1.052583, pure blue one of -0.204868.
    lin = std::clamp(lin, 0.0, 1.0);
    const double c = lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
    return c * 255.0;
}

using Matrix = std::array<std::array<double, 3>, 3>;
// Machado et al. 2009, severity 1.0.
const Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};

}  // namespace

const char* VisionName(Vision v) {
    switch (v) {
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Protanopia: return "protanopia";
        default: return "normal";
    }
}

bool VisionFromName(const std::string& name, Vision& out) {
    // Matching against VisionName keeps one list of spellings. The match is exact, and `out` stays
    // untouched when it fails.
    for (Vision v : {Vision::Normal, Vision::Deuteranopia, Vision::Protanopia})
        if (name == VisionName(v)) {
            out = v;
            return true;
        }
    return false;
}

Rgb Simulate(Rgb c, Vision v) {
    if (v == Vision::Normal) return c;
    const Matrix& m = v == Vision::Deuteranopia ? kDeuteranopia : kProtanopia;
    const double in[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    double out[3];
    // Each row adds up to 1 within rounding, so greys, with three equal inputs, come out
    // unchanged.
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    return {ToSrgb(out[0]), ToSrgb(out[1]), ToSrgb(out[2])};
}

double RelativeLuminance(Rgb c) { return 0.2126 * ToLinear(c.r) + 0.7152 * ToLinear(c.g) + 0.0722 * ToLinear(c.b); }

double ContrastRatio(Rgb a, Rgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above 0 and sets the top of the scale: white on black is 1.05 /
    // 0.05 = 21. Taking max and min makes the order of the colours irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

Rgb At(const Picture& p, int x, int y) {
    return {static_cast<double>(p.At(x, y, 0)), static_cast<double>(p.At(x, y, 1)), static_cast<double>(p.At(x, y, 2))};
}

bool Load(const std::string& path, Picture& out) { return tools::Load(path.c_str(), out); }

bool Save(const std::string& path, const Picture& p) { return stbi_write_png(path.c_str(), p.w, p.h, 3, p.rgb.data(), p.w * 3) != 0; }

Picture Simulate(const Picture& p, Vision v) {
    Picture out = p;
    for (size_t i = 0; i + 2 < out.rgb.size(); i += 3) {
        const Rgb s = Simulate(Rgb{static_cast<double>(p.rgb[i]), static_cast<double>(p.rgb[i + 1]), static_cast<double>(p.rgb[i + 2])}, v);
        out.rgb[i] = static_cast<unsigned char>(std::lround(std::clamp(s.r, 0.0, 255.0)));
        out.rgb[i + 1] = static_cast<unsigned char>(std::lround(std::clamp(s.g, 0.0, 255.0)));
        out.rgb[i + 2] = static_cast<unsigned char>(std::lround(std::clamp(s.b, 0.0, 255.0)));
    }
    return out;
}

Rgb Mean(const Picture& p, int x, int y, int w, int h) {
    // Both corners are clamped, not the size: x = -5 with w = 10 covers columns 0 to 4.
    const int x0 = std::clamp(x, 0, p.w), y0 = std::clamp(y, 0, p.h);
    const int x1 = std::clamp(x + w, 0, p.w), y1 = std::clamp(y + h, 0, p.h);
    Rgb sum;
    long n = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx, ++n) {
            const Rgb c = At(p, xx, yy);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
        }
    // A rectangle that is empty or wholly off the picture gives black instead of dividing by 0.
    if (n == 0) return sum;
    return {sum.r / static_cast<double>(n), sum.g / static_cast<double>(n), sum.b / static_cast<double>(n)};
}

}  // namespace cvd
