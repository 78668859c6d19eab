// A triangle mesh: vertex positions with normals and texture coordinates, and triangles as triples
// of vertex numbers. Built by the procedural shapes (MeshShapes) or at run time by game code (the
// beasts' view cones rebuild theirs every late step). The renderer re-uploads a mesh whenever its
// version() changes.
//
// Winding: a triangle's front is the side from which its corners run clockwise (left-handed world),
// which is the side glm::cross(b - a, c - a) points to. Back faces are culled unless the material is
// double-sided.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Removes every vertex, normal, texture coordinate and triangle.
    void Clear();
    // Replaces the positions (metres, mesh space). Normals and texture coordinates of another count
    // are dropped; triangles that name a vertex no longer there are dropped with a warning.
    void SetVertices(std::vector<Vec3> vertices);
    // One normal per vertex; another count is refused with a warning (the old normals stay).
    void SetNormals(std::vector<Vec3> normals);
    // One texture coordinate per vertex (v = 0 at the top row of the picture); another count is refused.
    void SetUVs(std::vector<Vec2> uvs);
    // Three vertex numbers per triangle. A count that is not a multiple of three, or a number that
    // names no vertex, refuses the whole list with a warning and leaves the mesh without triangles.
    bool SetTriangles(std::vector<uint32_t> triangles);
    bool SetTriangles(const std::vector<int>& triangles);
    // Positions, texture coordinates (none, or one per vertex) and triangles at once, copied into the
    // mesh's own storage, which it keeps: a mesh drawn anew every frame allocates nothing once it has
    // grown to its size. The same checks as the setters; the normals are dropped.
    bool Assign(const std::vector<Vec3>& vertices, const std::vector<Vec2>& uvs, const std::vector<uint32_t>& triangles);
    // Normals from the triangles: each vertex takes the area-weighted mean of the faces that use it
    // (shared vertices give smooth shading, vertices of their own give flat faces).
    void RecalculateNormals();

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return vertices_.size(); }
    size_t triangleCount() const { return triangles_.size() / 3; }

    // Axis-aligned bounds of the vertices in mesh space (both zero for an empty mesh).
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // Grows with every change.
    uint32_t version() const { return version_; }

private:
    void UpdateBounds();

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<uint32_t> triangles_;
    Vec3 boundsMin_{0};
    Vec3 boundsMax_{0};
    uint32_t version_ = 1;
};

}  // namespace platform
