/*
 * Keeps a picture as one run of bytes, top row first, with a version number that tells holders of
 * a copy when it is stale. SetPixel and Touch step the version and note the changed rectangle in a
 * ring; ChangedSince joins those rectangles for someone still at an older version, and Rgba8Region
 * then hands out just that part. Code that writes through pixels() has to call Touch itself, or
 * the change goes unnoticed. One-byte pictures are widened to RGBA8 on the way out, into the
 * caller's scratch.
 */
#include "platform/core/Image.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/PngWrite.h"

namespace platform {
namespace {
// Clamps first, so 1.2 gives 255 and -1 gives 0; 0.5 is 127.5 and rounds up to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// A negative size counts as 0 and makes an empty picture.
Image::Image(int width, int height, Color fill) : width_(std::max(0, width)), height_(std::max(0, height)) {
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = ToByte(fill.r);
        pixels_[i + 1] = ToByte(fill.g);
        pixels_[i + 2] = ToByte(fill.b);
        pixels_[i + 3] = ToByte(fill.a);
    }
}

Image Image::WhiteWithAlpha(int width, int height, float alpha) {
    Image img;
    img.width_ = std::max(0, width);
    img.height_ = std::max(0, height);
    img.channels_ = 1;
    img.pixels_.assign(static_cast<size_t>(img.width_) * img.height_, ToByte(alpha));
    return img;
}

// The new version is past both old ones, so a holder of either picture's version sees a change:
// version 5 taking over version 9 becomes 10. The ring is not copied; with wholeAt_ at the new
// version its old entries are never consulted.
Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    const uint32_t after = std::max(version_, other.version_) + 1;
    width_ = other.width_;
    height_ = other.height_;
    channels_ = other.channels_;
    pixels_ = other.pixels_;
    version_ = wholeAt_ = after;
    return *this;
}

Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    const uint32_t after = std::max(version_, other.version_) + 1;
    width_ = other.width_;
    height_ = other.height_;
    channels_ = other.channels_;
    pixels_ = std::move(other.pixels_);
    version_ = wholeAt_ = after;
    return *this;
}

// Cuts the rectangle to the picture: x -3 with w 5 becomes x 0 with w 2. With nothing left inside,
// the result is the all-zero region.
Image::Region Image::Clip(Region r) const {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + std::max(r.w, 0), width_), y1 = std::min(r.y + std::max(r.h, 0), height_);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Image::Touch() { wholeAt_ = ++version_; }

// A rectangle wholly outside still takes a version and stores an empty region, which ChangedSince
// skips. The slots stay in step when the counter wraps, as 32 divides its range.
void Image::Touch(Region r) {
    changes_[++version_ % kChangesKept] = Clip(r);
}

// With wholeAt_ 5 and version_ 9, asking from 7 joins the changes of 8 and 9. Asking from 4 gives
// the whole picture, since 4 - 5 wraps to a huge number, and so does asking from 12, as 7 is more
// than 4.
Image::Region Image::ChangedSince(uint32_t version) const {
    if (version == version_) return {};
    // A version from after this one or from before what is kept (counted so that it also holds
    // across the counter's wrap) reads as a change all over.
    if (version - wholeAt_ > version_ - wholeAt_ || version_ - version >= kChangesKept) return {0, 0, width_, height_};
    Region u;
    // Ends on equality rather than on less-than, so that it also runs across the counter's wrap.
    for (uint32_t v = version + 1; v != version_ + 1; ++v) {
        const Region& c = changes_[v % kChangesKept];
        if (c.empty()) continue;
        if (u.empty()) {
            u = c;
            continue;
        }
        const int x0 = std::min(u.x, c.x), y0 = std::min(u.y, c.y);
        const int x1 = std::max(u.x + u.w, c.x + c.w), y1 = std::max(u.y + u.h, c.y + c.h);
        // The smallest rectangle around both, which may take in unchanged pixels: single pixels at
        // (0, 0) and (9, 9) give 10 by 10.
        u = {x0, y0, x1 - x0, y1 - y0};
    }
    return u;
}

// Returns nullptr when nothing of the region lies inside. Rows in the result are as wide as the
// clipped region, so a caller that passes one reaching outside must clip it the same way to read
// them.
const uint8_t* Image::Rgba8Region(Region r, std::vector<uint8_t>& scratch) const {
    r = Clip(r);
    if (r.empty()) return nullptr;
    if (r.x == 0 && r.w == width_) return Rgba8Rows(r.y, r.h, scratch);
    scratch.resize(static_cast<size_t>(r.w) * r.h * 4);
    for (int row = 0; row < r.h; ++row) {
        const size_t from = static_cast<size_t>(r.y + row) * width_ + r.x;
        uint8_t* o = &scratch[static_cast<size_t>(row) * r.w * 4];
        if (channels_ == 4) {
            std::copy_n(&pixels_[from * 4], static_cast<size_t>(r.w) * 4, o);
        } else {
            for (int i = 0; i < r.w; ++i, o += 4) {
                o[0] = o[1] = o[2] = 255;
                o[3] = pixels_[from + i];
            }
        }
    }
    return scratch.data();
}

// Does no clipping: first and count must lie within the picture. The pointer holds only until the
// pixels or scratch are next resized.
const uint8_t* Image::Rgba8Rows(int first, int count, std::vector<uint8_t>& scratch) const {
    const size_t from = static_cast<size_t>(first) * width_, n = static_cast<size_t>(count) * width_;
    if (channels_ == 4) return pixels_.data() + from * 4;
    scratch.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* o = &scratch[i * 4];
        o[0] = o[1] = o[2] = 255;
        o[3] = pixels_[from + i];
    }
    return scratch.data();
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    // y counts from the bottom but the storage from the top: in a picture 4 high, y 0 reads stored
    // row 3.
    if (channels_ == 1) return {1, 1, 1, pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x] / 255.0f};
    size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Image::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (channels_ == 1) {  // white: only the alpha is kept
        pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x] = ToByte(c.a);
        // Touch takes rows from the top, so it gets the flipped row and not y.
        Touch({x, height_ - 1 - y, 1, 1});
        return;
    }
    size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
    Touch({x, height_ - 1 - y, 1, 1});
}

// The picture is built aside and moved into `out` at the end, so a failure leaves `out` as it was.
// The move assignment also steps the version of `out`, and holders of its old pixels see the
// change.
bool Image::LoadPng(const std::string& path, Image& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open image '" + path + "'";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    // The last argument asks for 4 channels whatever the file has, which the copy below relies on;
    // n only receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = "image '" + path + "' is not a readable PNG: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    Image img;
    img.width_ = w;
    img.height_ = h;
    img.pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    out = std::move(img);
    return true;
}

bool Image::SavePng(const std::string& path, std::string& error) const {
    if (empty()) {
        error = "cannot write an empty image to '" + path + "'";
        return false;
    }
    std::vector<uint8_t> rgba;
    return png::Write(path, width_, height_, 4, Rgba8Rows(0, height_, rgba), error);
}

bool Image::SavePngAndClear(const std::string& path, std::string& error) {
    if (empty()) {
        error = "cannot write an empty image to '" + path + "'";
        return false;
    }
    // The one-byte form has no room to widen in place, so it goes through SavePng and its RGBA
    // copy. The picture is emptied even if the write fails.
    if (channels_ == 1) {
        const bool ok = SavePng(path, error);
        *this = Image();
        return ok;
    }
    bool opaque = true;
    // Alpha is byte 3 of each pixel; the search stops at the first one that is not 255.
    for (size_t i = 3; i < pixels_.size() && opaque; i += 4) opaque = pixels_[i] == 255;
    // Pixel 2, for example, moves from bytes 8 to 10 down to bytes 6 to 8.
    if (opaque)  // front to back: a pixel's three bytes never land past where it was read
        for (size_t i = 0, o = 0; i < pixels_.size(); i += 4, o += 3) std::copy_n(&pixels_[i], 3, &pixels_[o]);
    // After packing, the storage no longer matches channels_ and must not be read as a picture,
    // hence the clearing whatever the result.
    const bool ok = png::Write(path, width_, height_, opaque ? 3 : 4, pixels_.data(), error);
    *this = Image();
    return ok;
}

}  // namespace platform
