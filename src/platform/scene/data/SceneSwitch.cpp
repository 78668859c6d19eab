#include "platform/scene/data/SceneSwitch.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"

namespace platform {

void SceneSwitch::Declare(Fields<SceneSwitch>& f) { f.Field("scene", &SceneSwitch::scene).Field("after", &SceneSwitch::after); }

void SceneSwitch::FrameStep() {
    if (done_) return;
    // The first frame step counts from zero, so "after": 0 switches in the first frame.
    if (elapsed_ >= after) {
        done_ = true;
        if (scene.empty()) {
            log::Warn("SceneSwitch on '", object().name(), "' has no scene to load");
            return;
        }
        World::Current().LoadScene(scene);
        return;
    }
    elapsed_ += Time::delta();
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::SceneSwitch, SceneSwitch);
