/*
 * Gathers a frame's still renderers into a list and rebuilds the merged meshes only when that list
 * differs from the one last merged. Add records members, End compares and, on a difference, swaps
 * the lists and calls Merge, which bakes each member's matrix into its vertices through Append.
 * The parts and the caster mesh then stay as they are until the next difference, so Begin has to
 * clear the list before each frame's Adds.
 */
#include "platform/render/StaticMerge.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Appends `mesh` carried by `model` to the merged arrays; a mirrored one has its winding turned
// round, so that every merged front runs the same way.
void Append(const Mesh& mesh, const Mat4& model, std::vector<Vec3>& pos, std::vector<Vec3>& nrm, std::vector<Vec2>& uv,
            std::vector<uint32_t>& tri) {
    // Indices are shifted past the vertices already there: after 100 of them, a mesh's index 3
    // becomes 103.
    const auto base = static_cast<uint32_t>(pos.size());
    const Mat3 m3(model);
    const Mat3 normalMatrix = glm::transpose(glm::inverse(m3));
    const bool mirrored = glm::determinant(m3) < 0;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.uvs();
    for (size_t i = 0; i < v.size(); ++i) {
        pos.push_back(Vec3(model * Vec4(v[i], 1)));
        // Missing normals or UVs are filled in, since the arrays must keep one entry per position
        // for later members to line up.
        nrm.push_back(math::Normalized(normalMatrix * (n.size() == v.size() ? n[i] : Vec3(0, 1, 0))));
        uv.push_back(t.size() == v.size() ? t[i] : Vec2(0));
    }
    const auto& idx = mesh.triangles();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        tri.push_back(base + idx[i]);
        tri.push_back(base + idx[mirrored ? i + 2 : i + 1]);
        tri.push_back(base + idx[mirrored ? i + 1 : i + 2]);
    }
}

void Grow(Vec3& lo, Vec3& hi, const std::vector<Vec3>& points) {
    for (const Vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

}  // namespace

void StaticMerge::Add(const MeshRenderer* renderer, const Material* material, const std::shared_ptr<Mesh>& mesh,
                      const Mat4& model, bool castShadows, bool receiveShadows) {
    // The version is noted now, so a mesh edited in place under the same pointer still counts as a
    // change in End.
    now_.push_back(Member{renderer, material, mesh, mesh->version(), model, castShadows, receiveShadows});
}

bool StaticMerge::End() {
    bool same = now_.size() == merged_.size();
    // Compared pair by pair: the same renderers added in another order merge again.
    for (size_t i = 0; same && i < now_.size(); ++i) same = now_[i].Same(merged_[i]);
    if (same) return false;
    std::swap(now_, merged_);
    Merge();
    return true;
}

void StaticMerge::Merge() {
    parts_.clear();
    casters_.reset();
    // The members of one part, the smallest first (see parts()).
    std::vector<const Member*> order;
    for (const Member& m : merged_) order.push_back(&m);
    auto size = [](const Member* m) {
        const Mat3 m3(m->model);
        const Vec3 extent = (m->mesh->boundsMax() - m->mesh->boundsMin()) * 0.5f;
        // Half the diagonal of the member's world box: half extents (1, 0, 2) scaled by 3 give (3,
        // 0, 6), about 6.7.
        return glm::length(Vec3(glm::abs(m3[0]) * extent.x + glm::abs(m3[1]) * extent.y + glm::abs(m3[2]) * extent.z));
    };
    std::stable_sort(order.begin(), order.end(), [&](const Member* a, const Member* b) { return size(a) < size(b); });

    std::vector<bool> done(order.size(), false);
    for (size_t i = 0; i < order.size(); ++i) {
        if (done[i]) continue;
        std::vector<Vec3> pos, nrm;
        std::vector<Vec2> uv;
        std::vector<uint32_t> tri;
        for (size_t j = i; j < order.size(); ++j) {
            // One material with both receiving and non-receiving members yields two parts.
            if (done[j] || order[j]->material != order[i]->material || order[j]->receive != order[i]->receive) continue;
            done[j] = true;
            Append(*order[j]->mesh, order[j]->model, pos, nrm, uv, tri);
        }
        Part part;
        part.material = order[i]->material;
        part.receiveShadows = order[i]->receive;
        part.lo = Vec3(1e30f);
        part.hi = Vec3(-1e30f);
        // Must come before the positions are moved into the mesh below.
        Grow(part.lo, part.hi, pos);
        part.mesh = std::make_shared<Mesh>("still " + part.material->name);
        part.mesh->SetVertices(std::move(pos));
        part.mesh->SetNormals(std::move(nrm));
        part.mesh->SetUVs(std::move(uv));
        part.mesh->SetTriangles(std::move(tri));
        if (part.mesh->triangleCount() > 0) parts_.push_back(std::move(part));
    }
    // The parts in the order of their first (smallest) member already; keep it.

    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    std::vector<uint32_t> tri;
    // Casters of all materials share one mesh; it gets positions only, which is all the depth
    // shader reads.
    for (const Member* m : order)
        if (m->cast) Append(*m->mesh, m->model, pos, nrm, uv, tri);
    if (!tri.empty()) {
        casters_ = std::make_shared<Mesh>("still shadow casters");
        casters_->SetVertices(std::move(pos));
        casters_->SetTriangles(std::move(tri));
    }
}

bool StaticMerge::Bounds(Vec3& lo, Vec3& hi) const {
    // With no parts, lo and hi are left untouched.
    if (parts_.empty()) return false;
    lo = parts_.front().lo;
    hi = parts_.front().hi;
    for (const Part& p : parts_) {
        lo = glm::min(lo, p.lo);
        hi = glm::max(hi, p.hi);
    }
    return true;
}

}  // namespace platform
