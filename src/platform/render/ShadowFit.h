// Where the sun's shadow map lies: over the part of the world the camera can see shadowed, and no
// more. That part is the camera's view out to the light's shadow distance, cut to the height of
// what is drawn (the ground up to the tree tops); the map is the box around it seen from the sun.
//
// The size of a texel stays that of a square map of `resolution` texels around the whole view out
// to the shadow distance (a sphere, so it keeps its size as the camera turns), and the box's sides
// lie on whole texels of one grid fixed in the sun's space. Shadows are therefore as sharp as from
// that map and do not crawl as the camera moves, while the map drawn is only as big as the box.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Camera;

struct ShadowFit {
    Mat4 lightView{1};  // world to the sun's eye space (looking along the light, GL's -z)
    Vec2 lo{0}, hi{0};  // the box across the light, in the sun's eye space, metres
    float zNear = 0, zFar = 0;  // distances along the light of the box's ends (casters up to 80 m
                                // towards the sun from what is seen included)
    float texel = 0;    // metres per texel
    int width = 0, height = 0;  // texels of the box
    bool any = false;   // false: the camera sees nothing that can be shadowed

    // World to the map's clip space.
    Mat4 ViewProj() const;
    // World to texture coordinates (x, y) and depth (z) of a map texture of `textureSize` texels a
    // side whose lower-left `width` x `height` texels hold the box.
    Mat4 TextureMatrix(int textureSize) const;
};

// `lightRotation`: the sun's rotation (it shines along its +z). `lowest`, `highest`: the heights
// between which everything drawn lies, metres. `resolution`: texels across the view's sphere.
ShadowFit FitShadow(const Camera& camera, float aspect, const Quat& lightRotation, float shadowDistance, float lowest,
                    float highest, int resolution);

}  // namespace platform
