#include "platform/render/UiAtlas.h"

#include <algorithm>

namespace platform {
namespace {

constexpr int kWhite = 8;  // side of the white patch, texels
constexpr int kFirstHeight = 256;

// Pictures up to this size go in; a taller one would crowd out the rest.
bool Fits(const Image& image) {
    return image.width() <= UiAtlas::kWidth && image.height() + 2 * UiAtlas::kBorder <= UiAtlas::kMaxHeight / 2;
}

int Aligned(int v) { return (v + UiAtlas::kBorder - 1) / UiAtlas::kBorder * UiAtlas::kBorder; }

}  // namespace

UiAtlas::~UiAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool UiAtlas::Place(Slot& s) {
    // Shelves; corners on multiples of the border, so that the first mipmaps of one picture never
    // average in another's texels. One too wide for borders at its sides takes a shelf of its own
    // against the atlas's left side.
    const bool wide = s.w + 2 * kBorder > kWidth;
    const int cw = wide ? kWidth : Aligned(s.w + 2 * kBorder), ch = Aligned(s.h + 2 * kBorder);
    if (s.w > kWidth) return false;
    if (shelfX_ + cw > kWidth) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ch > height_) return false;
    s.left = wide ? 0 : kBorder;
    s.right = wide ? kWidth - s.w : kBorder;
    s.x = shelfX_ + s.left;
    s.y = shelfY_ + kBorder;
    shelfX_ += cw;
    shelfH_ = std::max(shelfH_, ch);
    return true;
}

void UiAtlas::Upload(const Image& image, const Slot& s, Image::Region r) {
    // The changed part of the picture from its own pixels (one of one byte a pixel, or a part
    // narrower than the picture, in bands of rows made RGBA8), then those bands of its border of
    // repeated edge texels that repeat a changed edge: above and below (corners included) and at
    // its sides. No copy of the whole picture is made, which in the browser would grow its memory
    // for a big one.
    texelsUploaded_ += gl::TexSubImage(image, r, s.x + r.x, s.y + r.y, staging_);
    const int W = s.left + s.w + s.right;
    const uint8_t* src = image.pixels().data();
    auto texel = [&](int sx, int sy, uint8_t* out) {
        if (image.channels() == 1) {
            out[0] = out[1] = out[2] = 255;
            out[3] = src[static_cast<size_t>(sy) * s.w + sx];
        } else {
            const uint8_t* p = src + (static_cast<size_t>(sy) * s.w + sx) * 4;
            std::copy(p, p + 4, out);
        }
    };
    // Above and below: kBorder copies of the top and the bottom row, widened by the side borders.
    staging_.resize(static_cast<size_t>(W) * kBorder * 4);
    for (int band = 0; band < 2; ++band) {
        const int sy = band == 0 ? 0 : s.h - 1;
        if (sy < r.y || sy >= r.y + r.h) continue;
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < kBorder; ++y)
                texel(std::clamp(x - s.left, 0, s.w - 1), sy, &staging_[(static_cast<size_t>(y) * W + x) * 4]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, s.x - s.left, band == 0 ? s.y - kBorder : s.y + s.h, W, kBorder, GL_RGBA,
                        GL_UNSIGNED_BYTE, staging_.data());
        texelsUploaded_ += static_cast<uint64_t>(W) * kBorder;
    }
    // At the sides: copies of the left and the right column, as many as each side has.
    for (int side = 0; side < 2; ++side) {
        const int bw = side == 0 ? s.left : s.right;
        if (bw == 0) continue;
        const int sx = side == 0 ? 0 : s.w - 1;
        if (sx < r.x || sx >= r.x + r.w) continue;
        staging_.resize(static_cast<size_t>(bw) * s.h * 4);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < bw; ++x) texel(sx, y, &staging_[(static_cast<size_t>(y) * bw + x) * 4]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, side == 0 ? s.x - bw : s.x + s.w, s.y, bw, s.h, GL_RGBA, GL_UNSIGNED_BYTE,
                        staging_.data());
        texelsUploaded_ += static_cast<uint64_t>(bw) * s.h;
    }
}

void UiAtlas::Want(const std::shared_ptr<const Image>& image, bool& changed, bool& full) {
    if (!image || image->empty() || !Fits(*image)) return;
    Slot& s = slots_[image.get()];
    if (s.owner.lock() != image || s.w != image->width() || s.h != image->height()) {
        // New, or a new picture where a gone one was.
        s = Slot{};
        s.owner = image;
        s.w = image->width();
        s.h = image->height();
        if (!Place(s)) {
            full = true;
            s.w = 0;  // placed again by the repack
            return;
        }
    }
    s.used = true;
    if (s.version != image->version()) {
        // A slot just placed holds nothing of the picture yet (its version is 0): all of it.
        const Image::Region r =
            s.version == 0 ? Image::Region{0, 0, s.w, s.h} : image->ChangedSince(s.version);
        Upload(*image, s, r);
        s.version = image->version();
        changed = changed || !r.empty();
    }
}

void UiAtlas::Repack(const UiDrawList& list) {
    // Everything again from the top, in a taller texture if this frame's pictures need it; pictures
    // no longer drawn are left out.
    slots_.clear();
    int need = kWhite + 2 * kBorder;
    auto count = [&](const std::shared_ptr<const Image>& im) {
        if (im && !im->empty() && Fits(*im))
            need += std::min(kWidth, Aligned(im->width() + 2 * kBorder)) * Aligned(im->height() + 2 * kBorder) / kWidth + 1;
    };
    for (const UiBatch& b : list.screen) count(b.texture);
    for (const UiBatch& b : list.beneath) count(b.texture);
    for (const UiWorldBatch& b : list.world) count(b.batch.texture);
    int h = std::max(height_, kFirstHeight);
    while (h < kMaxHeight && h < need + need / 4) h *= 2;
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (h != height_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        height_ = h;
    }
    shelfX_ = shelfY_ = shelfH_ = 0;
    Slot white;
    white.w = white.h = kWhite;
    Place(white);
    staging_.assign(static_cast<size_t>(kWhite + 2 * kBorder) * (kWhite + 2 * kBorder) * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, white.x - kBorder, white.y - kBorder, kWhite + 2 * kBorder, kWhite + 2 * kBorder,
                    GL_RGBA, GL_UNSIGNED_BYTE, staging_.data());
    const float cx = (white.x + kWhite * 0.5f) / kWidth, cy = (white.y + kWhite * 0.5f) / static_cast<float>(height_);
    white_ = Vec4(cx, cy, 0, 0);
}

void UiAtlas::Prepare(const UiDrawList& list) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool changed = false, full = false;
    if (!texture_) {
        Repack(list);
        changed = true;  // the white patch wants its mipmaps too
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (auto& [k, s] : slots_) s.used = false;
    auto want = [&] {
        for (const UiBatch& b : list.screen) Want(b.texture, changed, full);
        for (const UiBatch& b : list.beneath) Want(b.texture, changed, full);
        for (const UiWorldBatch& b : list.world) Want(b.batch.texture, changed, full);
    };
    want();
    if (full) {
        Repack(list);
        changed = full = false;
        want();  // what still does not fit is drawn from its own texture
        changed = true;
    }
    if (changed) glGenerateMipmap(GL_TEXTURE_2D);
}

bool UiAtlas::Find(const Image* image, Vec4& rect) const {
    if (!texture_) return false;
    if (!image || image->empty()) {
        rect = white_;
        return true;
    }
    auto it = slots_.find(image);
    if (it == slots_.end() || !it->second.used || it->second.w == 0) return false;
    const Slot& s = it->second;
    const float H = static_cast<float>(height_);
    rect = Vec4(s.x / static_cast<float>(kWidth), s.y / H, s.w / static_cast<float>(kWidth), s.h / H);
    return true;
}

}  // namespace platform
