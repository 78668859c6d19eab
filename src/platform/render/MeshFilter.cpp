/*
 * Turns the shape fields of a scene object into a mesh through the shared shape cache and keeps
 * the last result next to the parameters it came from. mesh() and UnitMesh() hold separate copies
 * of those parameters, so that an edited field is noticed on the next call and unchanged ones cost
 * a comparison.
 */
#include "platform/render/MeshFilter.h"

#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {

void MeshFilter::Declare(Fields<MeshFilter>& f) {
    f.Field("shape", &MeshFilter::shape)
        .Field("size", &MeshFilter::size)
        .Field("radius", &MeshFilter::radius)
        .Field("height", &MeshFilter::height)
        .Field("segments", &MeshFilter::segments)
        .Field("smooth", &MeshFilter::smooth)
        .Field("center", &MeshFilter::center);
}

ShapeParams MeshFilter::Params() const {
    ShapeParams p;
    p.shape = shape;
    p.size = size;
    p.radius = radius;
    p.height = height;
    p.segments = segments;
    p.smooth = smooth;
    p.center = center;
    return p;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (runtime_) return runtime_;
    if (shape.empty()) return nullptr;
    // Called for every renderer every frame: compare the fields, build the key text only on a change.
    ShapeParams p = Params();
    if (p == builtParams_) return built_;
    // Stored before the build, so that an unknown shape name is tried and logged once and not on
    // every call; a changed field tries again.
    builtParams_ = p;
    std::string error;
    built_ = shapes::Shared(p, error);
    if (!built_) log::Error("MeshFilter on '", objectPtr() ? object().name() : std::string("?"), "': ", error);
    return built_;
}

std::shared_ptr<Mesh> MeshFilter::UnitMesh(Mat4& toObject) {
    toObject = Mat4(1);
    if (runtime_ || shape.empty()) return mesh();
    ShapeParams p = Params();
    if (!unitTried_ || !(p == unitParams_)) {
        unitTried_ = true;
        unitParams_ = p;
        unit_.reset();
        ShapeParams unit;
        std::string error;
        if (shapes::UnitShape(p, unit, unitToObject_)) unit_ = shapes::Shared(unit, error);
    }
    // Without a unit form, as for a capsule, the full-size mesh is returned and `toObject` is
    // still the identity set above.
    if (!unit_) return mesh();
    toObject = unitToObject_;
    return unit_;
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::MeshFilter, MeshFilter);
