// Base of the widgets that draw: a colour and whether pointers hit it.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Image.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

// Triangles of one texture (nullptr: plain colour) in the widget's own space, canvas units.
struct DrawPart {
    std::shared_ptr<const platform::Image> texture;
    UiMesh mesh;
    // > 0: the mesh is quads of 4 vertices (as AddQuad makes them) of atlas pixels this many canvas
    // units wide; where one such pixel lands on one screen pixel, the quads are moved onto whole
    // pixels so that text stays sharp.
    float snapUnitsPerPixel = 0;
};

struct DrawContext {
    Rect rect;                // the widget's rectangle in its own space
    float pixelsPerUnit = 1;  // screen pixels per canvas unit
};

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Whether a pointer over it counts as over the interface (and stops at it). Buttons count
    // always; pictures and texts only when this is set.
    bool raycastTarget = false;

    // Adds the widget's triangles with their own colours; the interface system multiplies them by
    // the opacity of the groups above and the look of the button they belong to.
    virtual void Build(const DrawContext& ctx, std::vector<DrawPart>& out) = 0;
};

}  // namespace platform::ui
