// How a picture looks to a player with red-green colour blindness, and how far two colours stand
// apart: the simulation of deuteranopia and protanopia (Machado, Oliveira and Fernandes 2009, at full
// severity, in linear RGB), the relative luminance and contrast ratio of the web's accessibility
// guidelines, and the plain distance of two sRGB colours (0 to 441).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/Picture.h"

namespace cvd {

// An sRGB colour, each channel 0 to 255.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

enum class Vision { Normal, Deuteranopia, Protanopia };
// "normal", "deuteranopia", "protanopia".
const char* VisionName(Vision v);
bool VisionFromName(const std::string& name, Vision& out);

Rgb Simulate(Rgb c, Vision v);
// 0 (black) to 1 (white).
double RelativeLuminance(Rgb c);
// 1 (the same brightness) to 21 (black on white).
double ContrastRatio(Rgb a, Rgb b);
double Distance(Rgb a, Rgb b);

using tools::Picture;
// The colour of a pixel (x, y from the top-left).
Rgb At(const Picture& p, int x, int y);
bool Load(const std::string& path, Picture& out);
bool Save(const std::string& path, const Picture& p);
Picture Simulate(const Picture& p, Vision v);
// The mean colour of a rectangle (x, y from the top-left, clipped to the picture).
Rgb Mean(const Picture& p, int x, int y, int w, int h);

}  // namespace cvd
