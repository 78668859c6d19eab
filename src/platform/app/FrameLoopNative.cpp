// The desktop's frame loop: as fast as the window's vsync lets it, or on a fixed step.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/FrameLoop.h"

namespace platform {

void RunFrameLoop(FrameLoopHooks hooks) {
    const double step = hooks.fixedStep;
    double last = hooks.now();
    for (;;) {
        const double now = hooks.now();
        float dt = static_cast<float>(now - last);
        if (step > 0) {
            if (now < last + step) std::this_thread::sleep_for(std::chrono::duration<double>(last + step - now));
            // Behind the clock (a slow frame): go on from now rather than rush to catch up.
            last = std::max(last + step, hooks.now() - step);
            dt = static_cast<float>(step);
        } else {
            last = now;
        }
        if (!hooks.frame(dt, true)) break;
    }
    hooks.finish();
}

}  // namespace platform
