/*
 * Turns a picture or plain colour into at most one textured mesh. Build fits the rectangle to the
 * sprite's aspect if asked, chooses a texture and borders, then emits either a nine-slice or a
 * simple filled shape. Rounded plain colours reuse the nine-slice path with a disc from
 * Sprite::Disc as their texture.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"

namespace platform::ui {

// fillAmount is bound to the private member, so loaded values bypass the setter's clamp; the
// getter clamps on every read.
void Image::Declare(Fields<Image>& f) {
    f.Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("border", &Image::border)
        .Field("borderScale", &Image::borderScale)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::Build(const DrawContext& ctx, std::vector<DrawPart>& out) {
    Rect r = ctx.rect;
    DrawPart part;
    const bool hasPicture = sprite && sprite->image() && !sprite->image()->empty();
    if (hasPicture && preserveAspect && r.width > 0 && r.height > 0) {
        float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        // The tighter side decides: a 200 x 100 sprite in a 100 x 100 rectangle has aspect 2,
        // becomes 100 x 50 and is centred.
        Vec2 s = r.width / r.height > aspect ? Vec2(r.height * aspect, r.height) : Vec2(r.width, r.width / aspect);
        r = Rect{r.center().x - s.x * 0.5f, r.center().y - s.y * 0.5f, s.x, s.y};
    }
    if (r.width <= 0 || r.height <= 0) return;

    const float amount = fillAmount();
    Vec4 canvasBorder(0), uvBorder(0);
    bool sliced = false;
    if (hasPicture) {
        part.texture = sprite->image();
        if (glm::any(glm::greaterThan(border, Vec4(0)))) {
            const float w = static_cast<float>(sprite->width()), h = static_cast<float>(sprite->height());
            canvasBorder = glm::max(border, Vec4(0)) * (borderScale > 0 ? borderScale : 1.0f);
            // Borders run left, bottom, right, top, hence the divisor w, h, w, h. A left border of
            // 16 pixels on a 64-pixel-wide sprite is 0.25 here and, with borderScale 2, 32 canvas
            // units above.
            uvBorder = glm::clamp(glm::max(border, Vec4(0)) / Vec4(w, h, w, h), Vec4(0), Vec4(1));
            sliced = true;
        }
    } else if (cornerRadius > 0) {
        // The corners are drawn at most half the rectangle's smaller side.
        const float radius = std::min(cornerRadius, std::min(r.width, r.height) * 0.5f);
        // Sized in screen pixels to keep the edge smooth: radius 20 at 1.5 pixels per unit asks
        // for 60.
        part.texture = Sprite::Disc(static_cast<int>(std::ceil(2 * radius * ctx.pixelsPerUnit)));
        canvasBorder = Vec4(cornerRadius);
        // Half on each side gives every corner one quarter of the disc.
        uvBorder = Vec4(0.5f);
        sliced = true;
    }

    // A radial fill cuts the picture as a whole; nine-slice borders only go with the straight fills.
    if (sliced && fillMethod != FillMethod::Radial360) {
        if (fillMethod != FillMethod::None && amount <= 0) return;
        AddSliced(part.mesh, r, UvRect{}, canvasBorder, uvBorder, color, FillClipRect(r, fillMethod, fillOrigin, amount));
    } else {
        AddFilled(part.mesh, r, UvRect{}, color, fillMethod, fillOrigin, fillClockwise, amount);
    }
    if (!part.mesh.empty()) out.push_back(std::move(part));
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::Image, Image);
