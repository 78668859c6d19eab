// Holds the mesh of a scene object: a procedural shape set from data, or a mesh built at run time.
//
//   {"type": "MeshFilter", "fields": {"shape": "cylinder", "radius": 0.25, "height": 0.5, "segments": 8}}
//   {"type": "MeshFilter", "fields": {"shape": "box", "size": [1, 2, 1], "center": [0, 1, 0]}}
//
// A run-time mesh given with SetMesh takes the place of the shape.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/MeshShapes.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class MeshFilter : public Behaviour {
public:
    // Shape parameters (see ShapeParams); changing them rebuilds the shape on the next mesh() call.
    std::string shape;     // "box", "cylinder", "cone", "sphere", "capsule", "plane", or "" for none
    Vec3 size{1, 1, 1};    // box extents, plane x by z, metres
    float radius = 0.5f;   // metres
    float height = 1.0f;   // metres
    int segments = 12;     // 3..96 sides around round shapes
    bool smooth = false;   // smooth normals on round shapes (default flat, low-poly)
    Vec3 center{0, 0, 0};  // offset of the shape in the object's space

    static void Declare(Fields<MeshFilter>& f);

    // The mesh to draw: the run-time mesh if one was set, otherwise the shape (shared with every
    // filter of the same parameters), or nullptr when there is neither (an unknown shape is logged once).
    std::shared_ptr<Mesh> mesh();
    // What the renderer draws: the same as mesh(), except that a shape that scales from one of
    // unit size (shapes::UnitShape) is that unit mesh, with `toObject` carrying it onto the shape
    // (identity otherwise), so that renderers of one kind of shape share one mesh and draw together.
    std::shared_ptr<Mesh> UnitMesh(Mat4& toObject);
    // A mesh built by code; nullptr goes back to the shape.
    void SetMesh(std::shared_ptr<Mesh> mesh) { runtime_ = std::move(mesh); }

private:
    ShapeParams Params() const;

    std::shared_ptr<Mesh> runtime_;
    std::shared_ptr<Mesh> built_;  // the shape of builtParams_, or nullptr when they build none
    ShapeParams builtParams_;
    std::shared_ptr<Mesh> unit_;   // the unit shape of unitParams_, or nullptr when it has none
    ShapeParams unitParams_;
    Mat4 unitToObject_{1};
    bool unitTried_ = false;
};

}  // namespace platform
