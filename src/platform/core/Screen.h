// Size of the game's screen in pixels, and its safe area. Headless runs use a 1080 x 1920 portrait
// screen; a window reports its drawable size (high-DPI pixels). The safe area is the part of the
// screen that no status bar, notch, rounded corner or home indicator covers: the play view fills
// the whole screen, the interface keeps inside the safe area. Its insets are pixels from each edge,
// 0 on the desktop and headless; a browser's page reports those of the phone it runs on.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct ScreenInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const ScreenInsets&) const = default;
};

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void Set(int w, int h) {
        if (w > 0 && h > 0) {
            width_ = w;
            height_ = h;
        }
    }
    static const ScreenInsets& insets() { return insets_; }
    // Insets in pixels; each is at least 0, NaN counts as 0, and opposite ones together leave at
    // least half the screen (a wrong report never hides the interface).
    static void SetInsets(ScreenInsets in) {
        auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
        in = {clean(in.top), clean(in.right), clean(in.bottom), clean(in.left)};
        auto fit = [](float& a, float& b, float room) {
            if (a + b > room && a + b > 0) {
                const float k = room / (a + b);
                a *= k;
                b *= k;
            }
        };
        fit(in.top, in.bottom, height_ * 0.5f);
        fit(in.left, in.right, width_ * 0.5f);
        insets_ = in;
    }

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline ScreenInsets insets_{};
};

}  // namespace platform
