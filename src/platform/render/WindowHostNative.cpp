#include <SDL.h>

#include "platform/render/WindowHost.h"

namespace platform::window_host {

void Prepare(SDL_Window*) {
    // Adaptive vsync where there is one, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

void DrawableSize(SDL_Window* window, int& width, int& height) { SDL_GL_GetDrawableSize(window, &width, &height); }

// A desktop window has nothing over it.
ScreenInsets SafeInsets(SDL_Window*) { return {}; }

bool ReadsGlErrors() { return true; }

}  // namespace platform::window_host
