// An RGB picture read from a PNG file, for the tools that handle screenshots.
#pragma once

#include <stb_image.h>

#include <cstddef>
#include <vector>

namespace tools {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // rows from the top, 3 bytes a pixel
    int At(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * w + x) * 3 + c]; }
};

// False when the file is missing or not a picture stb reads.
inline bool Load(const char* path, Picture& out) {
    int n = 0;
    unsigned char* p = stbi_load(path, &out.w, &out.h, &n, 3);
    if (!p) return false;
    out.rgb.assign(p, p + static_cast<size_t>(out.w) * out.h * 3);
    stbi_image_free(p);
    return true;
}

}  // namespace tools
