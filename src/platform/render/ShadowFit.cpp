#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

const Mat4 kFlipZ = glm::scale(Mat4(1), Vec3(1, 1, -1));
// Casters this far towards the sun from what is seen still throw their shadow into it, metres.
constexpr float kCasterReach = 80;
// Texels of room around the box: the soft filter's taps and the normal offset reach this far.
constexpr int kMargin = 4;

}  // namespace

Mat4 ShadowFit::ViewProj() const { return glm::ortho(lo.x, hi.x, lo.y, hi.y, zNear, zFar) * lightView; }

Mat4 ShadowFit::TextureMatrix(int textureSize) const {
    const float sx = static_cast<float>(width) / static_cast<float>(textureSize);
    const float sy = static_cast<float>(height) / static_cast<float>(textureSize);
    const Mat4 toTexture = glm::scale(Mat4(1), Vec3(sx, sy, 1)) * glm::translate(Mat4(1), Vec3(0.5f)) *
                           glm::scale(Mat4(1), Vec3(0.5f));
    return toTexture * ViewProj();
}

ShadowFit FitShadow(const Camera& camera, float aspect, const Quat& lightRotation, float shadowDistance, float lowest,
                    float highest, int resolution) {
    ShadowFit fit;
    const SceneObject& co = camera.object();
    const Vec3 pos = co.position(), fwd = co.forward(), right = co.right(), up = co.up();
    const float n = std::max(camera.nearClipPlane, 0.01f);
    const float f = std::clamp(shadowDistance, n + 0.1f, std::max(camera.farClipPlane, n + 0.1f));
    const float tanHalf = std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    Vec3 corners[8];  // near then far, each (-x -y), (-x +y), (+x -y), (+x +y)
    int k = 0;
    // A lens shift moves the picture: the view spans the other way from the middle.
    const Vec2 shift = std::isfinite(camera.lensShift.x + camera.lensShift.y) ? camera.lensShift * 2.0f : Vec2(0);
    for (float d : {n, f}) {
        const float hh = d * tanHalf, hw = hh * aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = pos + fwd * d + right * (hw * (sx - shift.x)) + up * (hh * (sy - shift.y));
    }
    // The texel of a map of `resolution` texels around the sphere that holds the whole view.
    Vec3 center(0);
    for (Vec3 c : corners) center += c / 8.0f;
    float radius = 0;
    for (Vec3 c : corners) radius = std::max(radius, glm::length(c - center));
    radius = std::ceil(radius * 4.0f) / 4.0f;
    fit.texel = 2 * radius / static_cast<float>(resolution);
    fit.lightView = kFlipZ * glm::mat4_cast(glm::conjugate(lightRotation));

    // The corners of the view cut to the heights drawn: its corners between them, and where its
    // edges cross them. The cut is convex, so these span it.
    const float y0 = lowest - 0.01f, y1 = highest + 0.01f;
    Vec3 points[8 + 24];
    int count = 0;
    for (Vec3 c : corners)
        if (c.y >= y0 && c.y <= y1) points[count++] = c;
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                          {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) {
        const Vec3 a = corners[e[0]], b = corners[e[1]];
        for (float y : {y0, y1})
            if ((a.y - y) * (b.y - y) < 0) points[count++] = a + (b - a) * ((y - a.y) / (b.y - a.y));
    }
    if (count == 0) return fit;

    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < count; ++i) {
        const Vec3 p = Vec3(fit.lightView * Vec4(points[i], 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Whole texels of the fixed grid, with room for the filter.
    const float t = fit.texel;
    lo.x = (std::floor(lo.x / t) - kMargin) * t;
    lo.y = (std::floor(lo.y / t) - kMargin) * t;
    hi.x = (std::ceil(hi.x / t) + kMargin) * t;
    hi.y = (std::ceil(hi.y / t) + kMargin) * t;
    fit.width = static_cast<int>(std::lround((hi.x - lo.x) / t));
    fit.height = static_cast<int>(std::lround((hi.y - lo.y) / t));
    if (fit.width > resolution || fit.height > resolution) {
        // Only a view stretched past its sphere gets here: coarser texels, the map stays in bounds.
        const float grow = static_cast<float>(std::max(fit.width, fit.height)) / static_cast<float>(resolution);
        fit.texel *= grow;
        fit.width = std::min(resolution, static_cast<int>(std::ceil(fit.width / grow)));
        fit.height = std::min(resolution, static_cast<int>(std::ceil(fit.height / grow)));
        hi.x = lo.x + fit.width * fit.texel;
        hi.y = lo.y + fit.height * fit.texel;
    }
    fit.lo = Vec2(lo);
    fit.hi = Vec2(hi);
    // The light travels along the eye's -z: what lies towards the sun has the larger z. The depth
    // span is that of a map around the whole sphere, so depth steps (and the polygon offset that
    // keeps lit faces clean) measure the same.
    fit.zFar = -lo.z;
    fit.zNear = std::min(-hi.z, fit.zFar - 2 * radius) - kCasterReach;
    fit.any = true;
    return fit;
}

}  // namespace platform
