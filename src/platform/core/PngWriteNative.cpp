// The rows go through zlib's deflate one at a time as they are read, unfiltered (the game's flat
// colours compress well as they are): a 1080 x 1920 screenshot takes about 20 ms and no copy of its
// pixels, where stb's encoder took 50 to 80 ms and a filtered copy.
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/PngWrite.h"

namespace platform::png {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
bool Chunk(std::FILE* f, const char* type, const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    Put32(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<uint8_t> tail;
    Put32(tail, static_cast<uint32_t>(crc));
    return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
           (size == 0 || std::fwrite(data, 1, size, f) == size) && std::fwrite(tail.data(), 1, 4, f) == 4;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool EncodeInto(std::FILE* f, int width, int height, int comp, const uint8_t* pixels) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::fwrite(kSignature, 1, 8, f) != 8) return false;
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(width));
    Put32(ihdr, static_cast<uint32_t>(height));
    // 8 bits a channel, RGB or RGBA, deflate, filters of method 0, not interlaced.
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(comp == 4 ? 6 : 2), 0, 0, 0});
    if (!Chunk(f, "IHDR", ihdr.data(), ihdr.size())) return false;

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    const size_t stride = static_cast<size_t>(width) * comp;
    const uint8_t none = 0;  // each row starts with its filter: none
    std::vector<uint8_t> out(1 << 16);
    bool ok = true;
    auto feed = [&](const uint8_t* data, size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) return false;
            const size_t made = out.size() - z.avail_out;
            if (made && !Chunk(f, "IDAT", out.data(), made)) return false;
        } while (z.avail_out == 0);
        return true;
    };
    for (int y = 0; y < height && ok; ++y) {
        ok = feed(&none, 1, Z_NO_FLUSH) &&
             feed(pixels + static_cast<size_t>(y) * stride, stride, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&z);
    return ok && Chunk(f, "IEND", nullptr, 0);
}

}  // namespace

bool Encode(const std::string& file, int width, int height, int comp, const uint8_t* pixels) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "wb"));
    if (!f) return false;
    const bool ok = EncodeInto(f.get(), width, height, comp, pixels);
    return std::fclose(f.release()) == 0 && ok;
}

}  // namespace platform::png
