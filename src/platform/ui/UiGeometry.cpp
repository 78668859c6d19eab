/*
 * Builds the vertices and triangles of widget shapes, appending to the caller's mesh so that
 * several shapes can share one. AddQuad is the base; AddQuadClipped trims a rectangle and its
 * texture part by the same fractions before calling it, and partial linear fills and nine-slice
 * cells go through that clipped form. A partial radial fill instead makes a triangle fan about the
 * centre. Indices are counted from the mesh's vertex count before the shape is added.
 */
#include "platform/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

void PushVertex(UiMesh& m, Vec2 p, Vec2 uv, Color c) { m.vertices.push_back(UiVertex{Vec3(p, 0), uv, c}); }

}  // namespace

float ClampFill(float amount) {
    if (!(amount > 0)) return 0;  // NaN too
    return amount < 1 ? amount : 1;
}

Vec2 UvAt(const Rect& r, const UvRect& uv, Vec2 p) {
    // A rectangle without width or height has no fractions; 0 stands in for them and avoids a
    // division by zero.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    // v runs down while y runs up, so the bottom edge (fy = 0) gives v1 and the top edge gives v0.
    return {uv.u0 + fx * (uv.u1 - uv.u0), uv.v1 + fy * (uv.v0 - uv.v1)};
}

void AddQuad(UiMesh& m, const Rect& r, const UvRect& uv, Color c) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    // The corner order is relied on elsewhere: pixel snapping in the draw list reads the width
    // from vertices 0 and 1 and the height from 0 and 3.
    PushVertex(m, {r.xMin(), r.yMin()}, {uv.u0, uv.v1}, c);
    PushVertex(m, {r.xMax(), r.yMin()}, {uv.u1, uv.v1}, c);
    PushVertex(m, {r.xMax(), r.yMax()}, {uv.u1, uv.v0}, c);
    PushVertex(m, {r.xMin(), r.yMax()}, {uv.u0, uv.v0}, c);
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddQuadClipped(UiMesh& m, const Rect& r, const UvRect& uv, const Rect& clip, Color c) {
    float x0 = std::max(r.xMin(), clip.xMin()), x1 = std::min(r.xMax(), clip.xMax());
    float y0 = std::max(r.yMin(), clip.yMin()), y1 = std::min(r.yMax(), clip.yMax());
    // Rectangles that only touch give nothing, and the negated tests also drop an r with NaN
    // edges.
    if (!(x1 > x0) || !(y1 > y0)) return;
    // A quad from x = 0 to 100 showing u 0 to 1, clipped at 25, shows u 0 to 0.25: it is cut, not
    // squeezed.
    Vec2 a = UvAt(r, uv, {x0, y0}), b = UvAt(r, uv, {x1, y1});
    // a is the bottom-left texture point, b the top-right one.
    AddQuad(m, Rect{x0, y0, x1 - x0, y1 - y0}, UvRect{a.x, b.y, b.x, a.y}, c);
}

Rect FillClipRect(const Rect& r, FillMethod method, FillOrigin origin, float amount) {
    amount = ClampFill(amount);
    switch (method) {
        case FillMethod::Horizontal: {
            float w = r.width * amount;
            // A width of 200 filled to 0.25 from the right gives w = 50, starting 150 from the
            // left edge.
            if (origin == FillOrigin::Right) return Rect{r.xMax() - w, r.y, w, r.height};
            return Rect{r.x, r.y, w, r.height};
        }
        case FillMethod::Vertical: {
            float h = r.height * amount;
            if (origin == FillOrigin::Top) return Rect{r.x, r.yMax() - h, r.width, h};
            return Rect{r.x, r.y, r.width, h};
        }
        default: return r;
    }
}

void AddFilled(UiMesh& m, const Rect& r, const UvRect& uv, Color c, FillMethod method, FillOrigin origin,
               bool clockwise, float amount) {
    amount = ClampFill(amount);
    // A full radial fill ends here as well, so the ring below never has to close on itself.
    if (method == FillMethod::None || amount >= 1) {
        AddQuad(m, r, uv, c);
        return;
    }
    if (amount <= 0) return;
    if (method != FillMethod::Radial360) {
        AddQuadClipped(m, r, uv, FillClipRect(r, method, origin, amount), c);
        return;
    }

    // Radial: work in the square [-1, 1]^2 and map back onto the rectangle at the end.
    Vec2 start;
    switch (origin) {
        case FillOrigin::Right: start = {1, 0}; break;
        case FillOrigin::Bottom: start = {0, -1}; break;
        case FillOrigin::Left: start = {-1, 0}; break;
        default: start = {0, 1}; break;
    }
    const float sign = clockwise ? -1.0f : 1.0f;  // angles grow anticlockwise with y up
    auto boundary = [&](float degrees) {
        float a = sign * degrees * math::kDeg2Rad;
        Vec2 d{start.x * std::cos(a) - start.y * std::sin(a), start.x * std::sin(a) + start.y * std::cos(a)};
        // Dividing by the larger coordinate pushes the direction out to the square's edge: 30
        // degrees clockwise from the top, (0.5, 0.866) becomes about (0.577, 1).
        float k = std::max(std::fabs(d.x), std::fabs(d.y));
        return d / k;
    };
    auto corner = [&](int k) {  // the k-th corner met from the start, exactly
        // Only the signs are used, so rounding in the sine and cosine cannot pull a corner off the
        // rectangle.
        Vec2 p = boundary(45.0f + 90.0f * static_cast<float>(k));
        return Vec2(p.x > 0 ? 1.0f : -1.0f, p.y > 0 ? 1.0f : -1.0f);
    };
    const float end = amount * 360.0f;
    std::vector<Vec2> ring{start};
    // Corners lie at 45, 135, 225 and 315 degrees from the start. An amount of 0.3 ends at 108, so
    // the ring is the start, one corner and the end point. A corner exactly at the end is left to
    // the end point, which avoids a duplicate.
    for (int k = 0; k < 4; ++k)
        if (45.0f + 90.0f * static_cast<float>(k) < end) ring.push_back(corner(k));
    ring.push_back(boundary(end));

    const Vec2 ctr = r.center();
    const Vec2 half = r.size() * 0.5f;
    auto place = [&](Vec2 q) { return ctr + q * half; };
    auto base = static_cast<uint32_t>(m.vertices.size());
    // The centre is vertex base and the ring follows from base + 1, so three ring points make two
    // triangles.
    PushVertex(m, ctr, UvAt(r, uv, ctr), c);
    for (Vec2 q : ring) {
        Vec2 p = place(q);
        PushVertex(m, p, UvAt(r, uv, p), c);
    }
    for (uint32_t i = 1; i + 1 < ring.size() + 1; ++i) {
        // The ring runs clockwise for a clockwise fill: flip those triangles to keep one winding.
        if (clockwise)
            m.indices.insert(m.indices.end(), {base, base + i + 1, base + i});
        else
            m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
    }
}

void AddSliced(UiMesh& m, const Rect& r, const UvRect& uv, Vec4 border, Vec4 uvBorder, Color c, const Rect& clip) {
    // border: x = left, y = bottom, z = right, w = top.
    border = glm::max(border, Vec4(0));
    // Borders of 30 and 10 in a width of 20 are scaled by 20 / 40 to 15 and 5. The sum is taken
    // before either changes, so both shrink by the same factor.
    if (float sx = border.x + border.z; sx > r.width && sx > 0) {
        border.x *= r.width / sx;
        border.z *= r.width / sx;
    }
    if (float sy = border.y + border.w; sy > r.height && sy > 0) {
        border.y *= r.height / sy;
        border.w *= r.height / sy;
    }
    const float xs[4] = {r.xMin(), r.xMin() + border.x, r.xMax() - border.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + border.y, r.yMax() - border.w, r.yMax()};
    const float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
    // The texture borders are not shrunk with the panel's: a squeezed corner still shows its whole
    // picture.
    const float us[4] = {uv.u0, uv.u0 + uvBorder.x * du, uv.u1 - uvBorder.z * du, uv.u1};
    // Rows from the bottom: the bottom row of the panel shows the bottom of the texture part.
    const float vs[4] = {uv.v1, uv.v1 - uvBorder.y * dv, uv.v0 + uvBorder.w * dv, uv.v0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // A border of 0, or borders that use up the whole size, leave empty cells.
            if (cell.width <= 0 || cell.height <= 0) continue;
            AddQuadClipped(m, cell, UvRect{us[i], vs[j + 1], us[i + 1], vs[j]}, clip, c);
        }
}

}  // namespace platform::ui
