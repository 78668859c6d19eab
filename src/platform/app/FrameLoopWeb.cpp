// The browser's frame loop: one frame per animation frame of the page. A hidden page pauses it
// (silences the game and saves, through the background hook); a page shown again goes on from where
// it was. The page says when it is out of sight (page.js: a hidden tab, or a host page that hides or
// scrolls away the frame the game plays in), through axe_page_shown.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/engine/Lifecycle.h"

namespace platform {
namespace {

// Tells the page that the game's first frame is on the screen (it takes its loading screen away).
EM_JS(void, axe_first_frame, (), {
    if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});

struct LoopState {
    FrameLoopHooks hooks;
    double last = 0;
    bool shown = false;
    bool paused = false;
    bool finished = false;
};

LoopState& State() {
    static LoopState s;
    return s;
}

void Step(void* arg) {
    auto& s = *static_cast<LoopState*>(arg);
    if (s.finished) return;
    const double now = s.hooks.now();
    const float dt = static_cast<float>(s.hooks.fixedStep > 0 ? s.hooks.fixedStep : now - s.last);
    s.last = now;
    if (!s.hooks.frame(dt)) {
        s.finished = true;
        emscripten_cancel_main_loop();
        s.hooks.finish();
        return;
    }
    if (!s.shown) {
        s.shown = true;
        axe_first_frame();
    }
}

void SetShown(LoopState& s, bool shown) {
    if (s.finished) return;
    if (!shown && !s.paused) {
        log::Info("the page is hidden: the game pauses and saves");
        s.paused = true;
        emscripten_pause_main_loop();
        lifecycle::SetForeground(false);  // the music falls silent now: no frame comes to do it
        if (s.hooks.background) s.hooks.background();
    } else if (shown && s.paused) {
        log::Info("the page is shown again: the game goes on");
        s.paused = false;
        s.last = s.hooks.now();
        lifecycle::SetForeground(true);
        emscripten_resume_main_loop();
    }
}

}  // namespace

void RunFrameLoop(FrameLoopHooks hooks) {
    LoopState& s = State();
    s.hooks = std::move(hooks);
    s.last = s.hooks.now();
    // Frame rate 0: the page's animation frames. Simulating an endless loop leaves this function
    // without unwinding its callers' stack, so the engine that RunApp made stays where it is.
    emscripten_set_main_loop_arg(Step, &s, 0, 1);
}

}  // namespace platform

// From the page: 0 when the game went out of the player's sight, 1 when it is back.
extern "C" EMSCRIPTEN_KEEPALIVE void axe_page_shown(int shown) { platform::SetShown(platform::State(), shown != 0); }
