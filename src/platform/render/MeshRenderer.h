// Draws the mesh of its object's MeshFilter with a material. The material is shared: swapping
// `sharedMaterial` (a crown turning see-through, a view cone turning red) changes what is drawn
// from the next frame on, and changing a shared material's colour changes every renderer using it.
//
//   {"type": "MeshRenderer", "fields": {"material": "Materials/Leaf", "castShadows": true}}
//
// "static" marks a renderer whose object never moves and whose mesh never changes (the ground, a
// rock): the renderer merges it with the other still ones of its material (see StaticMerge).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class MeshFilter;

class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Material> sharedMaterial;  // nullptr draws in a plain light grey
    bool castShadows = true;
    bool receiveShadows = true;
    bool isStatic = false;  // "static" in data

    ~MeshRenderer() override;
    static void Declare(Fields<MeshRenderer>& f);

    // The MeshFilter on the same object, or nullptr.
    MeshFilter* filter() const;
    // Grows [lo, hi] by the world-space box around the drawn mesh (its mesh-space bounds carried
    // through the object's transform). False, leaving them as they were, when there is no mesh.
    bool AddWorldBounds(Vec3& lo, Vec3& hi) const;

    // Every renderer that is enabled on an active object, in the order they became so.
    static const std::vector<MeshRenderer*>& All();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
