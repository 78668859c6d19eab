// axe_cvd: how the game's pictures look with red-green colour blindness, and how far two places of a
// picture stand apart to such eyes.
//
//   axe_cvd IN.png --simulate deuteranopia|protanopia OUT.png
//   axe_cvd IN.png --compare X Y W H  X Y W H
//
// --compare prints, for normal vision and both kinds, the mean colour of each rectangle (pixels
// from the top-left), their distance (0 to 441) and their brightness contrast ratio (1 to 21).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cvd.h"

namespace {

const char* kUsage =
    "usage: axe_cvd IN.png --simulate deuteranopia|protanopia OUT.png\n"
    "       axe_cvd IN.png --compare X Y W H  X Y W H\n";

bool Number(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < 0 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    cvd::Picture in;
    if (!cvd::Load(argv[1], in)) {
        std::fprintf(stderr, "axe_cvd: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    const std::string mode = argv[2];
    if (mode == "--simulate" && argc == 5) {
        cvd::Vision v;
        if (!cvd::VisionFromName(argv[3], v) || v == cvd::Vision::Normal) {
            std::fprintf(stderr, "axe_cvd: '%s' is not deuteranopia or protanopia\n%s", argv[3], kUsage);
            return 2;
        }
        if (!cvd::Save(argv[4], cvd::Simulate(in, v))) {
            std::fprintf(stderr, "axe_cvd: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    if (mode == "--compare" && argc == 11) {
        int r[8];
        for (int i = 0; i < 8; ++i)
            if (!Number(argv[3 + i], r[i])) {
                std::fprintf(stderr, "axe_cvd: '%s' is not a pixel count\n%s", argv[3 + i], kUsage);
                return 2;
            }
        const cvd::Rgb a = cvd::Mean(in, r[0], r[1], r[2], r[3]), b = cvd::Mean(in, r[4], r[5], r[6], r[7]);
        for (cvd::Vision v : {cvd::Vision::Normal, cvd::Vision::Deuteranopia, cvd::Vision::Protanopia}) {
            const cvd::Rgb sa = cvd::Simulate(a, v), sb = cvd::Simulate(b, v);
            std::printf("%-13s  a (%3.0f %3.0f %3.0f)  b (%3.0f %3.0f %3.0f)  distance %5.1f  contrast %.2f\n", cvd::VisionName(v),
                        sa.r, sa.g, sa.b, sb.r, sb.g, sb.b, cvd::Distance(sa, sb), cvd::ContrastRatio(sa, sb));
        }
        return 0;
    }
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
