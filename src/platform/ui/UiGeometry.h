// Rectangles and the triangles of interface widgets: plain quads, nine-slice panels and the
// horizontal, vertical and radial fills of images. Positions are canvas units with y up; every
// triangle is counter-clockwise seen with x right and y up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/UiDraw.h"
#include "platform/scene/Fields.h"

namespace platform::ui {

// An axis-aligned rectangle: bottom-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Part of a texture. u runs left to right; v runs from the top row down (as UiVertex has it), so
// (u0, v0) is the top-left corner and (u1, v1) the bottom-right one.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts. Default: left for a horizontal fill, bottom for a vertical one, top for a
// radial one.
enum class FillOrigin { Default, Left, Right, Bottom, Top };

// The texture point of a rectangle's point `p`, for `uv` spread over the whole of `r`.
Vec2 UvAt(const Rect& r, const UvRect& uv, Vec2 p);

// One quad over `r` showing `uv`.
void AddQuad(UiMesh& mesh, const Rect& r, const UvRect& uv, Color color);
// The part of a quad over `r` (showing `uv`) that lies inside `clip`; nothing when they do not meet.
void AddQuadClipped(UiMesh& mesh, const Rect& r, const UvRect& uv, const Rect& clip, Color color);

// The filled part of `r`: `amount` is clamped to [0, 1] (NaN counts as 0); nothing at 0, the whole
// quad at 1 (or with FillMethod::None). A radial fill turns about the centre from `origin` (top by
// default), clockwise or not; its angle is measured in the rectangle stretched to a square, so a
// quarter always fills one quadrant.
void AddFilled(UiMesh& mesh, const Rect& r, const UvRect& uv, Color color, FillMethod method, FillOrigin origin,
               bool clockwise, float amount);

// A nine-slice panel: the corners keep their size, the edges stretch along one axis, the middle
// along both. `border` is the size of the left, bottom, right and top borders in canvas units
// (shrunk in proportion when they do not fit), `uvBorder` the same borders as fractions of the
// texture part. Only the part inside `clip` is emitted.
void AddSliced(UiMesh& mesh, const Rect& r, const UvRect& uv, Vec4 border, Vec4 uvBorder, Color color,
               const Rect& clip);

// The rectangle a horizontal or vertical fill of `amount` leaves visible (all of `r` otherwise).
Rect FillClipRect(const Rect& r, FillMethod method, FillOrigin origin, float amount);

// A fill amount as the widgets keep it: clamped to [0, 1], NaN as 0.
float ClampFill(float amount);

}  // namespace platform::ui

template <>
struct platform::EnumInfo<platform::ui::FillMethod> {
    static constexpr EnumEntry entries[] = {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
};
template <>
struct platform::EnumInfo<platform::ui::FillOrigin> {
    static constexpr EnumEntry entries[] = {{"Default", 0}, {"Left", 1}, {"Right", 2}, {"Bottom", 3}, {"Top", 4}};
};
