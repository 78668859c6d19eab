/*
 * Keeps one program-wide list of the enabled renderers: OnEnable joins it, OnDisable and the
 * destructor leave it, so no destroyed renderer stays listed. The mesh is not stored here but
 * asked of the object's MeshFilter on each call.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {
std::vector<MeshRenderer*>& List() {
    static std::vector<MeshRenderer*> list;
    return list;
}
void Remove(MeshRenderer* r) {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), r), l.end());
}
}  // namespace

MeshRenderer::~MeshRenderer() { Remove(this); }

void MeshRenderer::Declare(Fields<MeshRenderer>& f) {
    f.Field("material", &MeshRenderer::sharedMaterial)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows)
        .Field("static", &MeshRenderer::isStatic);
}

MeshFilter* MeshRenderer::filter() const { return objectPtr() ? object().GetComponent<MeshFilter>() : nullptr; }

bool MeshRenderer::AddWorldBounds(Vec3& lo, Vec3& hi) const {
    MeshFilter* f = filter();
    std::shared_ptr<Mesh> mesh = f ? f->mesh() : nullptr;
    if (!mesh) return false;
    const Vec3 a = mesh->boundsMin(), b = mesh->boundsMax();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the x, y and z side: i = 5 is (b.x, a.y, b.z). All eight
        // corners are needed, since a rotation can make any of them the outermost.
        Vec3 w = object().TransformPoint({(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z});
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return true;
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return List(); }

void MeshRenderer::OnEnable() {
    // Leaving first keeps the list free of duplicates if this runs twice.
    Remove(this);
    List().push_back(this);
}

void MeshRenderer::OnDisable() { Remove(this); }

}  // namespace platform

AXE_COMPONENT_NAMED(platform::MeshRenderer, MeshRenderer);
