// The frame loop of a program with a window. On the desktop it loops until the game ends and then
// returns; in the browser the page's animation frames drive it (the browser's vsync is its frame
// cap), and RunFrameLoop hands the thread back to the browser at once, never to return. What the
// frames use belongs in `keep`: whether the callers' stack is kept or unwound then depends on how
// exceptions are compiled, so nothing on it may be relied on.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Program.h"

namespace platform {

struct FrameLoopHooks {
    // Seconds from a monotonic clock.
    std::function<double()> now;
    // 0: each frame lasts as long as it took. Otherwise every frame is this many seconds long, and
    // the desktop waits for the clock before each one (a recorded session plays back frame for
    // frame); the browser's frames keep the page's pace.
    double fixedStep = 0;
    // One frame of `dt` seconds (the time since the previous one), drawn and shown when `draw` is
    // true; false ends the loop.
    std::function<bool(float dt, bool draw)> frame;
    // For a frame run without drawing: readies its drawing step by step (Display::PrepareDraw), then
    // draws and shows it. The browser's start draws its frames so, each step in a task of its own.
    std::function<void(DrawStep)> prepareDraw;
    std::function<void()> draw;
    // After the last frame: what the program does before it leaves.
    std::function<void()> finish;
    // The player left the game for now (the browser's page was hidden): the loop pauses, and what
    // must be kept is saved at once, since the page may be closed without another word. Frames go
    // on when the page is shown again, without counting the time away.
    std::function<void()> background;
    // What the hooks work on, held for as long as the loop runs (in the browser: as long as the page).
    std::shared_ptr<void> keep;
};

void RunFrameLoop(FrameLoopHooks hooks);

}  // namespace platform
