// The browser's canvas. Frames follow the page's animation frames, so there is no swap interval to
// set. Touches come from the page's own touch events on the canvas, in place of SDL's handlers
// (which report a cancelled touch as an ended one): each changed finger becomes a platform touch
// with its id and phase, at its point in the canvas's pixels from the bottom-left, as the desktop's
// window gives them. Every touch event's default is prevented, so the browser neither scrolls,
// zooms nor opens a long-press menu over the game, nor makes mouse clicks of the touches.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/render/WindowHost.h"

namespace platform::window_host {
namespace {

constexpr const char* kCanvas = "#canvas";

// The page's word (page.js) on the canvas's device pixels: written into out[0], out[1]; false
// where the page offers none.
EM_JS(int, axe_page_canvas_pixels, (int* out), {
    if (typeof window.axeCanvasPixels !== 'function') return 0;
    var p = window.axeCanvasPixels();
    HEAP32[out >> 2] = p[0];
    HEAP32[(out >> 2) + 1] = p[1];
    return 1;
});

// The page's safe-area insets in CSS pixels (top, right, bottom, left) into out[0..3].
EM_JS(int, axe_page_safe_insets, (float* out), {
    if (typeof window.axeSafeInsets !== 'function') return 0;
    var v = window.axeSafeInsets();
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = v[i];
    return 1;
});

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    double cssW = 0, cssH = 0;
    int pixelsW = 0, pixelsH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    emscripten_get_canvas_element_size(kCanvas, &pixelsW, &pixelsH);
    if (cssW <= 0 || cssH <= 0) return EM_TRUE;
    const float sx = static_cast<float>(pixelsW / cssW), sy = static_cast<float>(pixelsH / cssH);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const int id = static_cast<int>(t.identifier);
        const Vec2 at(static_cast<float>(t.targetX) * sx, static_cast<float>(pixelsH) - static_cast<float>(t.targetY) * sy);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: Input::FeedFingerDown(id, at); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: Input::FeedFingerMove(id, at); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: Input::FeedFingerUp(id, at); break;
            default: Input::FeedFingerCancel(id); break;
        }
    }
    return EM_TRUE;
}

}  // namespace

// The canvas's size, read each frame: the page's exact count of device pixels wins over what the
// canvas has (a resize of the page reaches the canvas before SDL hears of it, and the page's exact
// count may come a moment after the resize).
void DrawableSize(SDL_Window*, int& width, int& height) {
    int want[2] = {0, 0};
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    if (axe_page_canvas_pixels(want) && want[0] > 0 && want[1] > 0 && (want[0] != width || want[1] != height)) {
        emscripten_set_canvas_element_size(kCanvas, want[0], want[1]);
        width = want[0];
        height = want[1];
    }
}

ScreenInsets SafeInsets(SDL_Window*) {
    float css[4] = {0, 0, 0, 0};
    if (!axe_page_safe_insets(css)) return {};
    double cssW = 0, cssH = 0;
    int pixelsW = 0, pixelsH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    emscripten_get_canvas_element_size(kCanvas, &pixelsW, &pixelsH);
    if (cssW <= 0 || cssH <= 0) return {};
    const float sx = static_cast<float>(pixelsW / cssW), sy = static_cast<float>(pixelsH / cssH);
    return {css[0] * sy, css[1] * sx, css[2] * sy, css[3] * sx};
}

void Prepare(SDL_Window*) {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
}

bool ReadsGlErrors() { return false; }

}  // namespace platform::window_host

// SDL's window code sizes the canvas itself: when it makes the window, first to 1 x 1 (to learn
// whether the page's style sizes it) and then to its CSS size times the device pixel ratio,
// truncated (at 2.6, 915 CSS pixels make 2378 device pixels instead of the screen's 2379); and so
// again at every resize of the page. Each change of a canvas's size makes its WebGL drawing buffer
// anew, tens of milliseconds on a phone. cmake/Web.cmake points those calls here: the canvas takes
// the page's exact device pixels (the page's style sizes it), and only when it does not have them
// already, so the start sizes it once at most (the page sizes it before it makes its context).
// Without the page's word SDL's own size goes through, again only when it differs.
extern "C" EMSCRIPTEN_RESULT axe_sdl_set_canvas_size(const char* target, int width, int height) {
    int want[2] = {0, 0};
    if (platform::window_host::axe_page_canvas_pixels(want) && want[0] > 0 && want[1] > 0) {
        width = want[0];
        height = want[1];
    }
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size(target, &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w == width && h == height)
        return EMSCRIPTEN_RESULT_SUCCESS;
    return emscripten_set_canvas_element_size(target, width, height);
}
