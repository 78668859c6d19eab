// The browser's haptics: the page's vibration call, where the browser has one (phones' browsers;
// desktop browsers and some phones have none, and the request is then only logged). Browsers
// refuse vibrations before the player has touched the page, so none is asked for until then.
#include <emscripten/emscripten.h>

#include "platform/haptics/HostView.h"

namespace platform {
namespace {

// 1: vibrating, 0: the browser refused, -1: no vibration in this browser, -2: not touched yet.
EM_JS(int, axe_vibrate, (int milliseconds), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return -1;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return -2;
    return navigator.vibrate(milliseconds) ? 1 : 0;
});

}  // namespace

std::string HostView::Perform(const Rumble& rumble, HapticRequest& r) {
    const int ms = static_cast<int>(rumble.milliseconds);
    switch (axe_vibrate(ms)) {
        case 1: r.rumbled = 1; return ", vibration of " + std::to_string(ms) + " ms";
        case 0: return ", the browser refused the vibration";
        case -2: return ", no vibration before the first touch";
        default: return ", no vibration in this browser";
    }
}

void HostView::ReleaseDevices() {}

}  // namespace platform
