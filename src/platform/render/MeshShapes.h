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

}  // namespace shapes
}  // namespace platform
