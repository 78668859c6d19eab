/*
 * Keeps one list of the enabled renderers, which the frame drawing walks through All(); enabling
 * appends to it, disabling and destruction take out again.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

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

// The list holds raw pointers, so a renderer has to leave it before its memory goes.
MeshRenderer::~MeshRenderer() { Remove(this); }

void MeshRenderer::Declare(Fields<MeshRenderer>& f) {
    f.Field("material", &MeshRenderer::sharedMaterial)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

MeshFilter* MeshRenderer::filter() const { return objectPtr() ? object().GetComponent<MeshFilter>() : nullptr; }

const std::vector<MeshRenderer*>& MeshRenderer::All() { return List(); }

void MeshRenderer::OnEnable() {
    // Taking it out first keeps a renderer from being listed, and drawn, twice.
    Remove(this);
    List().push_back(this);
}

void MeshRenderer::OnDisable() { Remove(this); }

}  // namespace platform

AXE_COMPONENT_NAMED(platform::MeshRenderer, MeshRenderer);
