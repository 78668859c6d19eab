// What differs between the desktop's window and the browser's canvas once the window and its GL
// context exist: the desktop asks for vsync; the browser paces frames itself and delivers touches
// straight from the page (every phase, a cancel included) rather than through SDL, sizes its
// drawing buffer to the exact device pixels the page reports, reports the screen's safe area, and
// leaves the GL's errors to its WebGL, which reports them itself.
#pragma once

#include "platform/core/Screen.h"

struct SDL_Window;

namespace platform::window_host {

void Prepare(SDL_Window* window);
// The drawable's size in pixels, brought up to date with the window (the browser's canvas is
// resized to the device pixels its page covers).
void DrawableSize(SDL_Window* window, int& width, int& height);
// The screen's safe-area insets in drawable pixels: none on the desktop.
ScreenInsets SafeInsets(SDL_Window* window);
// Whether the renderer reads the GL's errors: the desktop's yes; the browser's WebGL reports its
// own, and reading them waits for its GPU process.
bool ReadsGlErrors();

}  // namespace platform::window_host
