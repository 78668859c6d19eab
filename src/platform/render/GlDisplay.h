// What shows the game: an SDL2 window with an OpenGL ES 3.0 context (resizable, high-DPI aware,
// vsync, multisampled where the GL offers it), or an offscreen EGL context for screenshots and
// tests. Registered as the program's display at start-up. Headless runs make none.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Image.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Program.h"
#include "platform/render/EglContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderTarget.h"

struct SDL_Window;

namespace platform {

class GlDisplay : public Display {
public:
    GlDisplay();
    ~GlDisplay() override;

    bool Open(const AppOptions& options, bool offscreen, std::string& error) override;
    bool Pump() override;
    void Present() override;
    void PrepareDraw(DrawStep step) override;
    bool Screenshot(const std::string& path, std::string& error) override;
    double Now() override;

    // Draws the current frame offscreen at the screen size and reads the picture. Unless `keep`,
    // the storage used only while drawing is let go before the picture is read (see Screenshot).
    bool Capture(Image& out, std::string& error, bool keep = true);
    // The screen in pixels: the window's drawable size (high-DPI pixels), or the offscreen size.
    int width() const { return width_; }
    int height() const { return height_; }
    // The window in its own points (smaller than width() x height() on a high-DPI screen); 0 offscreen.
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    bool offscreen() const { return !window_; }
    Renderer& renderer() { return *renderer_; }

private:
    // Several displays may live in one program (tests): each draws with its own context.
    bool MakeCurrent();
    void UpdateSize();

    std::unique_ptr<EglContext> egl_;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;  // SDL_GLContext of the window
    bool sdlVideo_ = false;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderTarget> target_;
    int width_ = 0, height_ = 0;
    int windowW_ = 0, windowH_ = 0;
    lifecycle::Sight sight_;  // whether the window is in front of the player
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
