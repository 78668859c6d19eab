/*
 * Keeps a mesh's arrays consistent as they are replaced: normals and texture coordinates are
 * either empty or one per vertex, and triangles come in threes that name existing vertices. Each
 * setter checks against the vertices already stored, so positions go in first, then the rest, and
 * RecalculateNormals after the triangles. Changes to the geometry raise the version, which tells
 * the GPU copy to upload again.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    triangles_.clear();
    UpdateBounds();
    ++version_;
}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    // Only the count is compared: normals kept here still describe the old positions until they
    // are set or recalculated.
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uvs_.size() != vertices_.size()) uvs_.clear();
    const size_t n = vertices_.size();
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](uint32_t i) { return i >= n; })) {
        log::Warn("mesh '", name_, "': its triangles name vertices that are gone; the triangles are dropped");
        triangles_.clear();
    }
    UpdateBounds();
    ++version_;
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    if (normals.size() != vertices_.size()) {
        log::Warn("mesh '", name_, "': ", normals.size(), " normals for ", vertices_.size(), " vertices are refused");
        return;
    }
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::SetUVs(std::vector<Vec2> uvs) {
    if (uvs.size() != vertices_.size()) {
        log::Warn("mesh '", name_, "': ", uvs.size(), " texture coordinates for ", vertices_.size(),
                  " vertices are refused");
        return;
    }
    uvs_ = std::move(uvs);
    ++version_;
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    // Raised before the checks, since a refusal also changes the mesh by emptying its triangles.
    // An empty list passes and returns true.
    ++version_;
    if (triangles.size() % 3 != 0) {
        log::Warn("mesh '", name_, "': ", triangles.size(), " triangle corners is not a multiple of three; refused");
        triangles_.clear();
        return false;
    }
    const size_t n = vertices_.size();
    for (uint32_t i : triangles) {
        if (i >= n) {
            log::Warn("mesh '", name_, "': a triangle names vertex ", i, " of ", n, "; the triangles are refused");
            triangles_.clear();
            return false;
        }
    }
    triangles_ = std::move(triangles);
    return true;
}

bool Mesh::SetTriangles(const std::vector<int>& triangles) {
    std::vector<uint32_t> t;
    t.reserve(triangles.size());
    for (int i : triangles) {
        // Checked before the cast, which would turn -1 into 4294967295 and put that number in the
        // warning.
        if (i < 0) {
            log::Warn("mesh '", name_, "': a triangle names vertex ", i, "; the triangles are refused");
            triangles_.clear();
            ++version_;
            return false;
        }
        t.push_back(static_cast<uint32_t>(i));
    }
    return SetTriangles(std::move(t));
}

// The arguments must not be this mesh's own arrays, which are overwritten while the arguments are
// still being read. Refused texture coordinates do not make the result false; refused triangles
// do, and the new positions stay even then.
bool Mesh::Assign(const std::vector<Vec3>& vertices, const std::vector<Vec2>& uvs, const std::vector<uint32_t>& triangles) {
    ++version_;
    normals_.clear();
    vertices_.assign(vertices.begin(), vertices.end());
    UpdateBounds();
    if (uvs.size() == vertices.size())
        uvs_.assign(uvs.begin(), uvs.end());
    else {
        if (!uvs.empty())
            log::Warn("mesh '", name_, "': ", uvs.size(), " texture coordinates for ", vertices.size(), " vertices are refused");
        uvs_.clear();
    }
    triangles_.clear();
    if (triangles.size() % 3 != 0) {
        log::Warn("mesh '", name_, "': ", triangles.size(), " triangle corners is not a multiple of three; refused");
        return false;
    }
    for (uint32_t i : triangles)
        if (i >= vertices.size()) {
            log::Warn("mesh '", name_, "': a triangle names vertex ", i, " of ", vertices.size(), "; the triangles are refused");
            return false;
        }
    triangles_.assign(triangles.begin(), triangles.end());
    return true;
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3>& n = normals_;  // its storage is kept
    n.assign(vertices_.size(), Vec3(0));
    // Written as t + 2 so that an empty list does not wrap below zero, as size() - 2 would.
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // The cross product's length is twice the triangle's area: larger faces weigh more.
        Vec3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vec3& v : n) {
        float len = glm::length(v);
        // A vertex used by no triangle, or whose faces cancel out, sums to about zero; dividing by
        // that length would give no usable direction, so it points up.
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    ++version_;
}

void Mesh::UpdateBounds() {
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = Vec3(0);
        return;
    }
    // Starts from a real vertex, not zero: a mesh spanning x 5 to 7 would otherwise get a minimum
    // of 0.
    boundsMin_ = boundsMax_ = vertices_[0];
    for (const Vec3& v : vertices_) {
        boundsMin_ = glm::min(boundsMin_, v);
        boundsMax_ = glm::max(boundsMax_, v);
    }
}

}  // namespace platform
