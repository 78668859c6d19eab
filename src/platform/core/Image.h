// An RGBA8 picture in memory: what PNG files load into, what masks are read from, what the
// renderer uploads as textures and what screenshots are written from. Row 0 is the top row. A
// picture of white with only its coverage varying (a font's glyphs) can keep one byte a pixel, its
// alpha, and reads everywhere as the same picture in RGBA8: a quarter of the memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Image {
public:
    static constexpr const char* kResourceKind = "image";

    // A rectangle of pixels: columns x to x + w, rows y to y + h counted from the top. Empty when
    // w or h is 0.
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
        bool operator==(const Region&) const = default;
    };

    Image() = default;
    Image(int width, int height, Color fill = Color::Clear());
    Image(const Image&) = default;
    Image(Image&&) noexcept = default;
    // A picture put in place of another counts as changed all over (its pixels' history is not
    // the one renderers hold copies of).
    Image& operator=(const Image& other);
    Image& operator=(Image&& other) noexcept;
    // White all over, of alpha `alpha`, kept as one byte a pixel.
    static Image WhiteWithAlpha(int width, int height, float alpha = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // Bytes per pixel: 4 (RGBA8), or 1 for a white picture that keeps its alpha only.
    int channels() const { return channels_; }
    // channels() bytes per pixel, rows from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }

    // Pixel at column x and row y counted from the bottom row (as masks and textures read them).
    Color GetPixel(int x, int yFromBottom) const;
    void SetPixel(int x, int yFromBottom, Color c);
    // Increases whenever the pixels change through SetPixel or Touch (renderers re-upload then).
    uint32_t version() const { return version_; }
    // The pixels changed all over.
    void Touch();
    // The pixels changed in `region` only (clipped to the picture).
    void Touch(Region region);
    // The pixels changed since `version`: empty for the current one, the whole picture when the
    // changes since go further back than the few the picture remembers.
    Region ChangedSince(uint32_t version) const;
    // RGBA8 of `count` rows from row `first` (from the top), whatever the picture keeps: its own
    // bytes for RGBA8, else a copy in `scratch`.
    const uint8_t* Rgba8Rows(int first, int count, std::vector<uint8_t>& scratch) const;
    // RGBA8 of `region`, rows of region.w pixels one after the other: the picture's own bytes
    // where they lie so (whole rows of an RGBA8 picture), else a copy in `scratch`.
    const uint8_t* Rgba8Region(Region region, std::vector<uint8_t>& scratch) const;

    // PNG files. On failure the error names the file and the reason.
    static bool LoadPng(const std::string& path, Image& out, std::string& error);
    bool SavePng(const std::string& path, std::string& error) const;
    // The same, for a picture not needed afterwards: one opaque all over is packed to 3 bytes a
    // pixel in its own storage and written so, which spares the encoder a quarter of its work and
    // the copy that would take. The image is empty afterwards.
    bool SavePngAndClear(const std::string& path, std::string& error);

private:
    // Changes remembered for partial uploads: enough for the glyphs of a new text between two
    // frames; older ones read as a change all over.
    static constexpr int kChangesKept = 32;
    Region Clip(Region r) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    int channels_ = 4;
    // changes_[v % kChangesKept] is what changed on the way to version v, for the versions after
    // wholeAt_ (the last change all over) up to version_.
    Region changes_[kChangesKept];
    uint32_t wholeAt_ = 1;
};

}  // namespace platform
