// What differs between the desktop's window and the browser's canvas once the window and its GL
// context exist: the desktop asks for vsync; the browser paces frames itself and delivers touches
// straight from the page (every phase, a cancel included) rather than through SDL.
#pragma once

struct SDL_Window;

namespace platform::window_host {

void Prepare(SDL_Window* window);

}  // namespace platform::window_host
