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
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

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
    if (channels_ == 1) return {1, 1, 1, pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x] / 255.0f};
    size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Image::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (channels_ == 1) {  // white: only the alpha is kept
        pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x] = ToByte(c.a);
        ++version_;
        return;
    }
    size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
    ++version_;
}

bool Image::LoadPng(const std::string& path, Image& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open image '" + path + "'";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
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
    if (channels_ == 1) {
        const bool ok = SavePng(path, error);
        *this = Image();
        return ok;
    }
    bool opaque = true;
    for (size_t i = 3; i < pixels_.size() && opaque; i += 4) opaque = pixels_[i] == 255;
    if (opaque)  // front to back: a pixel's three bytes never land past where it was read
        for (size_t i = 0, o = 0; i < pixels_.size(); i += 4, o += 3) std::copy_n(&pixels_[i], 3, &pixels_[o]);
    const bool ok = png::Write(path, width_, height_, opaque ? 3 : 4, pixels_.data(), error);
    *this = Image();
    return ok;
}

}  // namespace platform
