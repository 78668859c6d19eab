// A picture for image widgets: a PNG file under data/ (resource kind "sprite", so "Sprites/Coin"
// names data/Sprites/Coin.png) or an image made in code.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Image.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

class Sprite {
public:
    static constexpr const char* kResourceKind = "sprite";

    Sprite() = default;
    explicit Sprite(std::shared_ptr<const platform::Image> image, std::string name = {})
        : image_(std::move(image)), name_(std::move(name)) {}

    const std::shared_ptr<const platform::Image>& image() const { return image_; }
    const std::string& name() const { return name_; }
    int width() const { return image_ ? image_->width() : 0; }
    int height() const { return image_ ? image_->height() : 0; }
    // The part of the image the sprite shows (all of it).
    UvRect uv() const { return {}; }

    // A white disc with a smooth one-pixel edge on a clear background, `diameter` pixels wide
    // (rounded up to a power of two from 8 to 512): rounded panel corners and round markers are
    // cut from it. Pick about the size it is drawn at, so that its edge stays smooth.
    static const std::shared_ptr<const platform::Image>& Disc(int diameter = 256);

private:
    std::shared_ptr<const platform::Image> image_;
    std::string name_;
};

}  // namespace platform::ui
