// The per-pixel difference of two pictures of one size, as a player would judge it: how far apart
// the colours are on average, how many pixels differ at all and how many by a visible step, the
// largest difference, and the same after both are blurred over 3 x 3 pixels (what is left when
// edges that moved by less than a pixel are forgiven). Optionally writes a picture of the
// differences, four times as strong, black where the two agree.
//
//   axe_picdiff A.png B.png [DIFF.png]
//
// Prints one line:
//   picdiff mean=M rmse=R psnr_db=P differ_pct=D visible_pct=V max=X blurred_mean=BM blurred_visible_pct=BV
// Differences are in levels of 0..255 over the red, green and blue channels; "visible" is a step of
// more than 16 levels in some channel. Exit code 2 on unreadable or differently sized pictures.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/Picture.h"

namespace {

using tools::Load;
using tools::Picture;

constexpr int kVisible = 16;

// Each pixel the mean of the 3 x 3 around it (cut at the borders).
Picture Blur(const Picture& in) {
    Picture out = in;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= in.w || yy >= in.h) continue;
                        sum += in.At(xx, yy, c);
                        ++n;
                    }
                out.rgb[(static_cast<size_t>(y) * in.w + x) * 3 + c] = static_cast<unsigned char>(sum / n);
            }
    return out;
}

struct Figures {
    double mean = 0, rmse = 0, differPct = 0, visiblePct = 0;
    int max = 0;
};

Figures Compare(const Picture& a, const Picture& b, std::vector<unsigned char>* diff) {
    Figures f;
    double sum = 0, sq = 0;
    size_t differ = 0, visible = 0;
    const size_t pixels = static_cast<size_t>(a.w) * a.h;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(a.rgb[i * 3 + c] - b.rgb[i * 3 + c]);
            sum += d;
            sq += static_cast<double>(d) * d;
            worst = std::max(worst, d);
            if (diff) (*diff)[i * 3 + c] = static_cast<unsigned char>(std::min(255, d * 4));
        }
        differ += worst > 0;
        visible += worst > kVisible;
        f.max = std::max(f.max, worst);
    }
    const double samples = static_cast<double>(pixels) * 3;
    f.mean = sum / samples;
    f.rmse = std::sqrt(sq / samples);
    f.differPct = 100.0 * static_cast<double>(differ) / static_cast<double>(pixels);
    f.visiblePct = 100.0 * static_cast<double>(visible) / static_cast<double>(pixels);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: axe_picdiff A.png B.png [DIFF.png]\n");
        return 2;
    }
    Picture a, b;
    if (!Load(argv[1], a) || !Load(argv[2], b)) {
        std::fprintf(stderr, "axe_picdiff: cannot read %s\n", Load(argv[1], a) ? argv[2] : argv[1]);
        return 2;
    }
    if (a.w != b.w || a.h != b.h) {
        std::fprintf(stderr, "axe_picdiff: %d x %d against %d x %d pixels\n", a.w, a.h, b.w, b.h);
        return 2;
    }
    std::vector<unsigned char> diff(a.rgb.size());
    const Figures f = Compare(a, b, argc == 4 ? &diff : nullptr);
    const Figures blurred = Compare(Blur(a), Blur(b), nullptr);
    const double psnr = f.rmse > 0 ? 20 * std::log10(255.0 / f.rmse) : 99.0;
    std::printf(
        "picdiff mean=%.3f rmse=%.2f psnr_db=%.1f differ_pct=%.2f visible_pct=%.3f max=%d blurred_mean=%.3f "
        "blurred_visible_pct=%.3f\n",
        f.mean, f.rmse, psnr, f.differPct, f.visiblePct, f.max, blurred.mean, blurred.visiblePct);
    if (argc == 4 && !stbi_write_png(argv[3], a.w, a.h, 3, diff.data(), a.w * 3)) {
        std::fprintf(stderr, "axe_picdiff: cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
