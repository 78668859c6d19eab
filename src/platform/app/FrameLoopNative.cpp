// The desktop's frame loop: as fast as the window's vsync lets it.
#include "platform/app/FrameLoop.h"

namespace platform {

void RunFrameLoop(FrameLoopHooks hooks) {
    double last = hooks.now();
    for (;;) {
        const double now = hooks.now();
        const float dt = static_cast<float>(now - last);
        last = now;
        if (!hooks.frame(dt)) break;
    }
    hooks.finish();
}

}  // namespace platform
