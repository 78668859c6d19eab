// Size of the game's screen in pixels. Headless runs use a 1080 x 1920 portrait screen; a window
// reports its drawable size (high-DPI pixels).
#pragma once

namespace platform {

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

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
};

}  // namespace platform
