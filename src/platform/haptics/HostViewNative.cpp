// The desktop's haptics: the game controllers attached through SDL2 rumble.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/haptics/HostView.h"

namespace platform {
namespace {

// What the rumble code keeps between requests. The pointers in open are owned here, and each needs
// one SDL_GameControllerClose.
struct Controllers {
    std::vector<SDL_GameController*> open;
    bool sdlReady = false;
    bool sdlFailed = false;
    // No real count equals -1, so the first request opens whatever is attached.
    int joysticksSeen = -1;
};

Controllers& C() {
    static Controllers c;
    return c;
}

// Opens the controllers attached now; false when rumble is not possible (no SDL).
bool OpenControllers() {
    Controllers& c = C();
    if (!c.sdlReady) {
        // A failed start is remembered, so later requests neither try again nor repeat the
        // warning.
        if (c.sdlFailed) return false;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log::Warn("haptics: game controllers are not available (", SDL_GetError(), ")");
            c.sdlFailed = true;
            return false;
        }
        c.sdlReady = true;
    }
    // Controllers that went away are closed; a change in the number of joysticks opens them anew.
    std::erase_if(c.open, [](SDL_GameController* gc) {
        if (SDL_GameControllerGetAttached(gc)) return false;
        SDL_GameControllerClose(gc);
        return true;
    });
    const int count = SDL_NumJoysticks();
    if (count != c.joysticksSeen) {
        // SDL counts how often a controller is opened, so the ones still held are closed first;
        // otherwise each new scan would add an open that no close matches.
        for (SDL_GameController* gc : c.open) SDL_GameControllerClose(gc);
        c.open.clear();
        for (int i = 0; i < count; ++i) {
            if (!SDL_IsGameController(i)) continue;
            if (SDL_GameController* gc = SDL_GameControllerOpen(i)) {
                c.open.push_back(gc);
                log::Info("haptics: game controller '", SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?",
                          "' opened for rumble");
            }
        }
        c.joysticksSeen = count;
    }
    return true;
}

}  // namespace

std::string HostView::Perform(const Rumble& rumble, HapticRequest& r) {
    if (!OpenControllers() || C().open.empty()) return ", no game controller attached";
    // SDL returns 0 when it accepts the rumble. With two controllers open and one unable to
    // rumble, the log line reads 1 of 2.
    for (SDL_GameController* gc : C().open)
        if (SDL_GameControllerRumble(gc, rumble.lowMotor, rumble.highMotor, rumble.milliseconds) == 0) ++r.rumbled;
    return " rumble on " + std::to_string(r.rumbled) + " of " + std::to_string(C().open.size()) +
           " game controller(s)";
}

void HostView::ReleaseDevices() {
    Controllers& c = C();
    // Controllers are closed while the subsystem still runs. Resetting joysticksSeen and sdlReady
    // afterwards lets a later request start the subsystem and open the controllers again.
    for (SDL_GameController* gc : c.open) SDL_GameControllerClose(gc);
    c.open.clear();
    c.joysticksSeen = -1;
    if (c.sdlReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    c.sdlReady = false;
}

}  // namespace platform
