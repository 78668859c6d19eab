#include <SDL.h>

#include "platform/render/WindowHost.h"

namespace platform::window_host {

void Prepare(SDL_Window*) {
    // Adaptive vsync where there is one, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

}  // namespace platform::window_host
