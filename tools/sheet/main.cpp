// Tiles pictures into one contact sheet, each shrunk by a whole factor, in rows of a given length.
//
//   axe_sheet OUT.png COLUMNS SHRINK IN.png...
//
// Tiles take the size of the first picture (shrunk); a picture of another size is cut or padded.
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Picture.h"

namespace {

using tools::Load;
using tools::Picture;

// Averages each shrink x shrink block into one pixel.
Picture Shrink(const Picture& in, int shrink) {
    Picture out;
    // Whole division drops the columns and rows that don't fill a block: 1083 pixels shrunk by 4
    // give 270, and the last 3 columns are not read. This also keeps the block loops below inside
    // the picture.
    out.w = in.w / shrink;
    out.h = in.h / shrink;
    out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < shrink; ++dy)
                    for (int dx = 0; dx < shrink; ++dx)
                        sum += in.rgb[(static_cast<size_t>(y * shrink + dy) * in.w + x * shrink + dx) * 3 + c];
                // The mean is cut, not rounded: a sum of 43 over 4 pixels gives 10.
                out.rgb[(static_cast<size_t>(y) * out.w + x) * 3 + c] = static_cast<unsigned char>(sum / (shrink * shrink));
            }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: axe_sheet OUT.png COLUMNS SHRINK IN.png...\n");
        return 2;
    }
    int columns = std::atoi(argv[2]);
    int shrink = std::atoi(argv[3]);
    // atoi gives 0 for text that is no number, so this check turns that away too, before either
    // value is used as a divisor.
    if (columns < 1 || shrink < 1) {
        std::fprintf(stderr, "axe_sheet: COLUMNS and SHRINK are whole numbers from 1\n");
        return 2;
    }
    std::vector<Picture> tiles;
    for (int i = 4; i < argc; ++i) {
        Picture p;
        if (!Load(argv[i], p)) {
            std::fprintf(stderr, "axe_sheet: cannot read '%s'\n", argv[i]);
            return 1;
        }
        // Only the shrunk copy is kept, so full-size pictures don't pile up in memory.
        tiles.push_back(Shrink(p, shrink));
    }
    const int gap = 8;
    // The argument check ensures at least one input, so tiles[0] exists here.
    const int tw = tiles[0].w, th = tiles[0].h;
    const int count = static_cast<int>(tiles.size());
    const int cols = count < columns ? count : columns;
    // Rounds up: 5 pictures in 3 columns take (5 + 2) / 3 = 2 rows. With fewer pictures than
    // columns, `cols` narrows the sheet to those there are.
    const int rows = (count + columns - 1) / columns;
    const int W = cols * tw + (cols + 1) * gap, H = rows * th + (rows + 1) * gap;
    // Starts out white, which is what shows in the gaps, in unfilled places and beside tiles
    // smaller than the first.
    std::vector<unsigned char> sheet(static_cast<size_t>(W) * H * 3, 255);
    for (int i = 0; i < count; ++i) {
        // For tiles 100 wide in 3 columns, picture 4 goes to column 1 of row 1, at ox = 8 + 1 *
        // 108 = 116.
        int ox = gap + (i % columns) * (tw + gap), oy = gap + (i / columns) * (th + gap);
        const Picture& t = tiles[static_cast<size_t>(i)];
        // Bounded by the cell and by the tile: a larger tile is cut at its right and bottom and
        // can't run into its neighbour, and a smaller one isn't read past its end.
        for (int y = 0; y < th && y < t.h; ++y)
            for (int x = 0; x < tw && x < t.w; ++x)
                for (int c = 0; c < 3; ++c)
                    sheet[(static_cast<size_t>(oy + y) * W + ox + x) * 3 + c] = t.rgb[(static_cast<size_t>(y) * t.w + x) * 3 + c];
    }
    if (!stbi_write_png(argv[1], W, H, 3, sheet.data(), W * 3)) {
        std::fprintf(stderr, "axe_sheet: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
