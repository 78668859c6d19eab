// The root of a tree of interface widgets.
//
// Screen space: drawn over the 3D view, scaled from a portrait reference resolution (1080 x 1920)
// to the screen by blending the width and height ratios (matchWidthOrHeight 0 = width only, 1 =
// height only, 0.5 = halfway, in log space); a landscape screen is measured as the same screen
// turned to portrait, so the interface keeps its size when the screen turns. The canvas places its own object so that one canvas
// unit covers `scaleFactor()` pixels and the world position of any widget below is its screen
// point in pixels (bottom-left origin, y up).
//
// World space: a flat panel in the 3D world, placed by its object's transform (for example a scale
// of 0.01: one canvas unit is a centimetre) and drawn with depth. Its root rectangle is `size`
// canvas units, centred on the object. World canvases are not hit by pointers. Those that keep on
// screen are placed by the interface system when it draws (see UiSystem::PlaceWorldLabels).
//
// A Canvas below another Canvas adds nothing: its widgets belong to the outer one. A screen canvas
// places its object as soon as it is enabled, so choose the render mode before that (template data
// does).
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

enum class RenderMode { ScreenSpace, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    // Screen canvases draw in ascending order (later on top); equal orders in the order the
    // canvases were first enabled.
    int sortingOrder = 0;
    // Screen space: drawn before the world's labels kept on screen instead of over them (a
    // touch's marks, such as the stick, that must not hide the badge over a character's head).
    // Such a canvas is never the one ScreenCanvas() names.
    bool beneathLabels = false;
    // World space: the root rectangle in canvas units, and the raster resolution of its texts in
    // pixels per canvas unit.
    Vec2 size{100, 100};
    float textPixelsPerUnit = 2;
    // World space: a label the player reads. It is drawn moved, as little as it takes, to stay whole
    // inside the screen's safe area, off the screen widgets that keep clear and off the labels of
    // higher `labelPriority`, and drawn over the 3D view (nothing in the scene hides it). Only the
    // drawing moves; the canvas's object stays where it is.
    bool keepOnScreen = false;
    int labelPriority = 0;
    // A label kept on screen is drawn no taller than `maxScreenHeight` pixels of a 1920-pixel-high
    // screen (scaled with the screen), however near the camera it comes, and no smaller than
    // `minScreenHeight` (enlarged 2.5 times at the most), however far; 0: no limit.
    float maxScreenHeight = 0;
    float minScreenHeight = 0;

    static void Declare(Fields<Canvas>& f);

    // The root screen-space canvases that draw, bottom one first (by sortingOrder, then the order
    // they were first enabled); world-space canvases are never among them, whatever their names.
    static std::vector<Canvas*> ScreenCanvases();
    // The bottom one of them not drawn beneath the labels, where the interface of a screen lives;
    // nullptr when there is none.
    static Canvas* ScreenCanvas();

    // Pixels per canvas unit of a screen canvas on a screen of `screen` pixels; 1 for bad input.
    static float ScaleFactor(Vec2 screen, Vec2 reference, float match);
    // Pixels per canvas unit on the current screen (screen space), 1 in world space.
    float scaleFactor() const;
    // Screen pixels one canvas unit is drawn at: texts rasterise at this resolution.
    float pixelsPerUnit() const;
    // The root rectangle in the canvas object's own space: centred on it.
    Rect rect() const;
    bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpace; }
    // No Canvas above it.
    bool isRoot() const;
    // Screen space: places the object on the screen (centre of the screen, scaled). Called by the
    // interface system every frame and when the canvas is enabled.
    void ApplyTransform();

    uint64_t order() const { return order_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    uint64_t order_ = 0;  // first-enable sequence number, 0 until then
};

}  // namespace platform::ui

template <>
struct platform::EnumInfo<platform::ui::RenderMode> {
    static constexpr EnumEntry entries[] = {{"ScreenSpace", 0}, {"WorldSpace", 1}};
};
