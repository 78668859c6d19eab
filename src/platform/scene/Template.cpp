/*
 * Instantiates a template in two steps: Build makes the whole tree, then Awaken starts it.
 */
#include "platform/scene/Template.h"

#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace platform {

SceneObject* Template::Instantiate(SceneObject* parent) const {
    World& w = World::Current();
    // A parent already due for removal would take the new instance with it.
    if (parent && parent->destroyRequested()) parent = nullptr;
    SceneObject* root = Build(w, parent);
    if (!root) {
        log::Error("template '", path_, "' could not be instantiated");
        return nullptr;
    }
    w.Awaken(root);
    return root;
}

}  // namespace platform
