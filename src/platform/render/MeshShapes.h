// Procedural low-poly meshes for the game's models: box, cylinder, cone, sphere, capsule and plane.
// Every shape is centred on its `center` (default the origin), round shapes stand along +y.
// Flat shading (a normal per face, the low-poly look) unless `smooth` is asked for.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace platform {

struct ShapeParams {
    std::string shape;   // "box", "cylinder", "cone", "sphere", "capsule", "plane"
    Vec3 size{1, 1, 1};  // box: full extents in metres; plane: x by z (y unused)
    float radius = 0.5f;  // cylinder, cone (base), sphere, capsule; metres
    float height = 1.0f;  // cylinder, cone, capsule (full height, caps included); metres
    int segments = 12;    // sides around the axis of round shapes, clamped to 3..96
    bool smooth = false;  // shared normals across the round surfaces
    Vec3 center{0, 0, 0};  // offset of the shape in its object's space

    // A text that names the mesh these parameters build (equal texts, equal meshes).
    std::string Key() const;
    bool operator==(const ShapeParams&) const = default;
};

namespace shapes {

inline constexpr int kMinSegments = 3;
inline constexpr int kMaxSegments = 96;

// A new mesh, or nullptr with the reason in `error` (unknown shape, a size that is not a number).
std::shared_ptr<Mesh> Build(const ShapeParams& params, std::string& error);
// The same mesh for the same parameters while someone holds it (shapes are shared, not copied).
std::shared_ptr<Mesh> Shared(const ShapeParams& params, std::string& error);
// The shape as one of unit size carried by a matrix: a box of 1 x 1 x 1, a cylinder or cone of
// radius 0.5 and height 1, a sphere of radius 0.5, a plane of 1 x 1, about the origin, which
// `toShape` scales and moves onto `params`. Shapes of one kind and segment count then share one
// mesh whatever their size. Positions and lit normals come out the same (to rounding); texture
// coordinates of round shapes follow the unit proportions. False for the shapes that do not
// scale into each other (capsules, smooth cones) and for sizes of (nearly) nothing.
bool UnitShape(const ShapeParams& params, ShapeParams& unit, Mat4& toShape);

}  // namespace shapes
}  // namespace platform
