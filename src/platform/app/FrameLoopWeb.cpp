// The browser's frame loop: one frame per animation frame of the page. A hidden page pauses it
// (silences the game and saves, through the background hook); a page shown again goes on from where
// it was. The page says when it is out of sight (page.js: a hidden tab, or a host page that hides or
// scrolls away the frame the game plays in), through axe_page_shown.
//
// Files are read ahead between frames (platform/scene/ReadAhead.h): each queued job runs in a task
// of its own (a message the page posts to itself, so the browser takes its touches and draws in
// between, with no wait for an animation frame), the game's frames wait while any is queued, and
// the frame after them does not count the time they took. The start queues the declaration of the
// behaviour types in slices that way too. The page's loading screen stays until the first frame
// drawn with nothing left to read and no scene waiting to be built: the level is there to see.
// Until then the frames it covers are drawn that way as well, each in three tasks after its own run
// (its interface laid out with its texts' glyphs, its pictures brought into the renderer's atlas,
// then the drawing), so that a frame that builds a scene or a level is not also drawn in the same
// stretch of the page's time.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lifecycle.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ReadAhead.h"

namespace platform {
namespace {

// Tells the page that the game's first frame is on the screen (it takes its loading screen away).
EM_JS(void, axe_first_frame, (), {
    if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});

// Asks the page for a task of its own soon, which runs the next job read ahead.
EM_JS(void, axe_ask_task, (), {
    if (!Module.axeTasks) {
        Module.axeTasks = new MessageChannel();
        Module.axeTasks.port1.onmessage = function () { Module['_axe_between_frames'](); };
    }
    Module.axeTasks.port2.postMessage(0);
});

// The behaviour types not declared yet, a few at a time (each is declared anyway when first used).
void DeclareTypes() {
    if (ComponentRegistry::Get().DeclareSome(12) > 0) read_ahead::Queue(DeclareTypes);
}

struct LoopState {
    FrameLoopHooks hooks;
    double last = 0;
    bool shown = false;
    bool paused = false;
    bool finished = false;
    int unsettled = 0;  // frames drawn before the start settled
};

LoopState& State() {
    static LoopState s;
    return s;
}

// Whether the start has settled after a frame's run: nothing left to read, no scene waiting to be
// built.
bool Settled() { return read_ahead::Pending() == 0 && !(Engine::HasCurrent() && Engine::Current().world().sceneLoadPending()); }

// After a frame drawn while the loading screen is up: the page shows the game when the frame's run
// left the start settled. A start that never settles (a scene asked for again and again) still
// shows after 120 frames.
void Settle(LoopState& s, bool settled) {
    if (!s.shown && (settled || ++s.unsettled >= 120)) {
        s.shown = true;
        axe_first_frame();
    }
}

void Step(void* arg) {
    auto& s = *static_cast<LoopState*>(arg);
    if (s.finished) return;
    if (read_ahead::Pending() > 0) {
        s.last = s.hooks.now();
        return;
    }
    const double now = s.hooks.now();
    const float dt = static_cast<float>(s.hooks.fixedStep > 0 ? s.hooks.fixedStep : now - s.last);
    s.last = now;
    const bool covered = !s.shown;
    if (!s.hooks.frame(dt, !covered)) {
        s.finished = true;
        emscripten_cancel_main_loop();
        s.hooks.finish();
        return;
    }
    if (covered) {
        // After whatever the frame queued (so whether it settled is asked now): the next frame
        // waits for both.
        const bool settled = Settled();
        for (DrawStep step : {DrawStep::Layout, DrawStep::Pictures})
            read_ahead::Queue([&s, step] {
                if (!s.finished) s.hooks.prepareDraw(step);
            });
        read_ahead::Queue([&s, settled] {
            if (s.finished) return;
            s.hooks.draw();
            Settle(s, settled);
        });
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
        if (read_ahead::Pending() > 0) axe_ask_task();
    }
}

void BetweenFrames(LoopState& s) {
    if (s.finished || s.paused) return;  // what is queued waits for the page to be shown again
    read_ahead::RunOne();
    s.last = s.hooks.now();
    if (read_ahead::Pending() > 0) axe_ask_task();
}

}  // namespace

void RunFrameLoop(FrameLoopHooks hooks) {
    LoopState& s = State();
    s.hooks = std::move(hooks);
    s.last = s.hooks.now();
    read_ahead::SetEnabled(true);
    read_ahead::SetWake(axe_ask_task);
    read_ahead::Queue(DeclareTypes);
    // Frame rate 0: the page's animation frames. Simulating an endless loop leaves this function
    // without unwinding its callers' stack, so the engine that RunApp made stays where it is.
    emscripten_set_main_loop_arg(Step, &s, 0, 1);
}

}  // namespace platform

// From the page: 0 when the game went out of the player's sight, 1 when it is back.
extern "C" EMSCRIPTEN_KEEPALIVE void axe_page_shown(int shown) { platform::SetShown(platform::State(), shown != 0); }

// From the page: a task of its own for the next job read ahead (see axe_ask_task).
extern "C" EMSCRIPTEN_KEEPALIVE void axe_between_frames() { platform::BetweenFrames(platform::State()); }
