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

// How many times the page's layout may have changed (page.js), or -1 where the page cannot say.
EM_JS(int, axe_page_layout_count, (), {
    return typeof window.axeLayoutCount === 'function' ? window.axeLayoutCount() : -1;
});

// The canvas's drawing buffer in pixels (the game's own canvas, without looking it up by name).
EM_JS(void, axe_canvas_buffer, (int* out), {
    var c = Module['canvas'];
    HEAP32[out >> 2] = c ? c.width : 0;
    HEAP32[(out >> 2) + 1] = c ? c.height : 0;
});

// The canvas's buffer and CSS sizes as last read, and at which count of the page's layouts: while
// the count stands and the buffer is as left, they stand too, and the page's layout is not read.
struct Kept {
    int layouts = -1;
    int width = 0, height = 0;
};
Kept g_size, g_cssAt;
double g_cssW = 0, g_cssH = 0;

bool StillAsKept(const Kept& k, int layouts, const int now[2]) {
    return layouts >= 0 && layouts == k.layouts && now[0] == k.width && now[1] == k.height;
}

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

// The canvas's size, asked for each frame: the page's exact count of device pixels wins over what
// the canvas has (a resize of the page reaches the canvas before SDL hears of it, and the page's
// exact count may come a moment after the resize). The page is asked again only when its layout
// may have changed or the canvas is not as it was left.
void DrawableSize(SDL_Window*, int& width, int& height) {
    const int layouts = axe_page_layout_count();
    int now[2] = {0, 0};
    axe_canvas_buffer(now);
    if (StillAsKept(g_size, layouts, now)) {
        width = now[0];
        height = now[1];
        return;
    }
    int want[2] = {0, 0};
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    if (axe_page_canvas_pixels(want) && want[0] > 0 && want[1] > 0 && (want[0] != width || want[1] != height)) {
        emscripten_set_canvas_element_size(kCanvas, want[0], want[1]);
        width = want[0];
        height = want[1];
    }
    g_size = {layouts, width, height};
}

ScreenInsets SafeInsets(SDL_Window*) {
    float css[4] = {0, 0, 0, 0};
    if (!axe_page_safe_insets(css)) return {};
    const int layouts = axe_page_layout_count();
    int now[2] = {0, 0};
    axe_canvas_buffer(now);
    if (!StillAsKept(g_cssAt, layouts, now)) {
        emscripten_get_element_css_size(kCanvas, &g_cssW, &g_cssH);
        g_cssAt = {layouts, now[0], now[1]};
    }
    if (g_cssW <= 0 || g_cssH <= 0) return {};
    const float sx = static_cast<float>(now[0] / g_cssW), sy = static_cast<float>(now[1] / g_cssH);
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
