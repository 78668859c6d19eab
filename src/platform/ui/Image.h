// A picture or a plain colour filling the widget's rectangle, tinted by `color`.
//
// Fill: with a fill method, only `fillAmount()` (clamped to [0, 1]) of it shows: a horizontal fill
// from the left (or right), a vertical one from the bottom (or top), or a radial 360-degree one
// from the top, clockwise unless told otherwise.
// Panels: a sprite with `border` set draws as a nine-slice (corners keep their size); a plain
// colour with `cornerRadius` draws with smooth rounded corners (a radius of half the smaller side
// makes a pill or a disc).
#pragma once

#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform::ui {

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // nullptr: plain colour
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Default;
    bool fillClockwise = true;
    Vec4 border{0};          // nine-slice borders in sprite pixels: left, bottom, right, top
    float borderScale = 1;   // canvas units per sprite pixel of the borders
    float cornerRadius = 0;  // canvas units; plain colours only
    bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching it

    static void Declare(Fields<Image>& f);

    float fillAmount() const { return ClampFill(fillAmount_); }
    void SetFillAmount(float amount) { fillAmount_ = ClampFill(amount); }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }

    void Build(const DrawContext& ctx, std::vector<DrawPart>& out) override;

private:
    float fillAmount_ = 1;
};

}  // namespace platform::ui
