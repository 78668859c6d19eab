/*
 * Supplies white disc pictures for rounded shapes and loads PNG files as sprites. Discs are drawn
 * on first request and then shared for the rest of the run, while the loader passes its picture to
 * a new Sprite.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Resources.h"

namespace platform::ui {

// Rounds up to the next power of two from 8 to 512: 60 gets the 64-pixel disc, and anything above
// 512 gets 512.
const std::shared_ptr<const platform::Image>& Sprite::Disc(int diameter) {
    static std::shared_ptr<const platform::Image> discs[7];  // 8, 16, ..., 512
    int k = 0;
    while (k < 6 && (8 << k) < diameter) ++k;
    auto& slot = discs[k];
    if (!slot) {
        const int n = 8 << k;
        auto img = std::make_shared<platform::Image>(n, n, Color::Clear());
        const float r = n * 0.5f;
        auto& px = img->pixels();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distances run from the pixel's centre, hence the added half.
                float dx = x + 0.5f - r, dy = y + 0.5f - r;
                // Coverage of the pixel by the disc, ramped over one pixel across the edge.
                float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
                uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                // White even outside the disc, so only alpha carries the shape.
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
        img->Touch();
        slot = std::move(img);
    }
    return slot;
}

namespace {

std::shared_ptr<void> LoadSprite(const std::string& path, const std::filesystem::path& file, std::string& error) {
    auto img = std::make_shared<platform::Image>();
    if (!platform::Image::LoadPng(file.string(), *img, error)) {
        // Guarantees a message when the reader gave none.
        if (error.empty()) error = "cannot read the picture " + file.string();
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(img), path);
}

}  // namespace

AXE_RESOURCE_LOADER(sprite, "sprite", ".png", LoadSprite);

}  // namespace platform::ui
