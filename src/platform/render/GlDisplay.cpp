#include "platform/render/GlDisplay.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/engine/Lifecycle.h"
#include "platform/input/Input.h"
#include "platform/render/WindowHost.h"

namespace platform {
namespace {

// Samples a pixel of the window's own framebuffer (a browser's canvas turns this into its own
// antialiasing). Offscreen pictures have none: the renderer's edge filter smooths them instead,
// because the software rasteriser pays three times the fill for four samples.
constexpr int kSamples = 4;

}  // namespace

GlDisplay::GlDisplay() = default;

GlDisplay::~GlDisplay() {
    // GL objects go while their own context is current.
    if (renderer_) MakeCurrent();
    // These must go before the contexts below. Left to implicit member destruction, the renderer
    // and target would outlive glContext_, which is deleted in this body. Each step checks its own
    // member, so a display whose Open stopped halfway is also taken down correctly.
    target_.reset();
    renderer_.reset();
    egl_.reset();
    if (glContext_) {
        // A context still current is only marked for deletion: release it first so that it goes.
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    }
    if (window_) SDL_DestroyWindow(window_);
    // SDL counts the starts of a subsystem, so this balances the one successful start in Open and
    // leaves video running for other displays.
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlDisplay::Open(const AppOptions& options, bool offscreen, std::string& error) {
    if (offscreen) {
        egl_ = EglContext::Create(error);
        if (!egl_) return false;
        width_ = std::max(1, options.width);
        height_ = std::max(1, options.height);
        Screen::Set(width_, height_);
    } else {
        // OpenGL ES through EGL on every platform, as offscreen.
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL cannot start its video: ") + SDL_GetError();
            return false;
        }
        sdlVideo_ = true;
        // A portrait window no taller than the screen leaves room for.
        int w = std::max(64, options.width), h = std::max(64, options.height);
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
            float s = usable.h * 0.9f / h;
            w = std::max(64, static_cast<int>(w * s));
            h = std::max(64, static_cast<int>(h * s));
        }
        for (int attempt = 0; attempt < 2 && !glContext_; ++attempt) {
            const bool msaa = attempt == 0;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? kSamples : 0);
            window_ = SDL_CreateWindow("Axe & Oar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) {
                error = std::string("SDL cannot open a window: ") + SDL_GetError();
                continue;
            }
            glContext_ = SDL_GL_CreateContext(window_);
            if (!glContext_) {
                error = std::string("SDL cannot make an OpenGL ES 3.0 context: ") + SDL_GetError();
                SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
        }
        if (!glContext_) return false;
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext_));
        window_host::Prepare(window_);
        UpdateSize();
    }

    renderer_ = std::make_unique<Renderer>();
    if (offscreen) renderer_->antialias = Antialias::EdgeFilter;
    if (!offscreen) renderer_->readErrors = window_host::ReadsGlErrors();
    if (!renderer_->Init(error)) return false;
    target_ = std::make_unique<RenderTarget>();
    if (offscreen && !target_->Create(width_, height_, 1, error, false)) return false;
    log::Info("display: ", offscreen ? "offscreen" : "window", " ", width_, " x ", height_, " pixels, ",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              egl_ ? " (EGL " + egl_->kind() + ")" : std::string());
    return true;
}

// False when Open has produced neither kind of context, which makes Present do nothing and Capture
// report an error.
bool GlDisplay::MakeCurrent() {
    if (egl_) return egl_->MakeCurrent();
    if (window_ && glContext_) return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(glContext_)) == 0;
    return false;
}

void GlDisplay::UpdateSize() {
    if (!window_) return;
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    window_host::DrawableSize(window_, width_, height_);
    width_ = std::max(1, width_);
    height_ = std::max(1, height_);
    // The game's screen is the drawable in pixels (twice the window's points on a high-DPI screen).
    Screen::Set(width_, height_);
    Screen::SetInsets(window_host::SafeInsets(window_));
}

bool GlDisplay::Pump() {
    if (!window_) return true;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (lifecycle::AskOf(e)) {
            case lifecycle::Ask::Quit: open = false; break;
            case lifecycle::Ask::Save: lifecycle::RequestSave(); break;
            case lifecycle::Ask::Nothing: break;
        }
        lifecycle::SetForeground(sight_.Take(e));
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                break;
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: Input::HandleSdlEvent(e, windowW_, windowH_, width_, height_); break;
            default: break;
        }
    }
    return open;
}

void GlDisplay::PrepareDraw(DrawStep step) {
    if (!renderer_ || !window_ || !MakeCurrent()) return;
    UpdateSize();
    renderer_->PrepareInterface(width_, height_, step == DrawStep::Pictures);
}

void GlDisplay::Present() {
    if (!renderer_ || !MakeCurrent()) return;
    if (!window_) {
        // Offscreen: nothing to show, but the frame is drawn so that GPU work is the same.
        renderer_->Render(target_->framebuffer(), width_, height_);
        return;
    }
    // Read again each frame, so a resize whose event has not been pumped yet is still drawn at the
    // right size.
    UpdateSize();
    renderer_->Render(0, width_, height_);
    SDL_GL_SwapWindow(window_);
}

bool GlDisplay::Capture(Image& out, std::string& error, bool keep) {
    if (!renderer_) {
        error = "the display is not open";
        return false;
    }
    if (!MakeCurrent()) {
        error = "the display's GL context cannot be made current";
        return false;
    }
    // The capture of a window's frame is drawn offscreen like any offscreen picture.
    renderer_->antialias = Antialias::EdgeFilter;
    if (target_->width() != width_ || target_->height() != height_)
        if (!target_->Create(width_, height_, 1, error, false)) return false;
    renderer_->Render(target_->framebuffer(), width_, height_);
    if (window_) renderer_->antialias = Antialias::Target;
    if (!keep) renderer_->Trim();
    return target_->Read(out, error);
}

bool GlDisplay::Screenshot(const std::string& path, std::string& error) {
    // A screenshot is mostly a run's one picture, and at 1080 x 1920 each of the buffers it is drawn
    // in holds 8 MB: those that are done with go before the next is needed (the drawing's scratch
    // before the read, the target before the PNG's encoding), so they are never all held at once.
    Image img;
    if (!Capture(img, error, false)) return false;
    target_->Release();
    renderer_->Trim();
    return img.SavePngAndClear(path, error);
}

// Seconds since this object was constructed, on a clock that does not jump when the system time is
// changed.
double GlDisplay::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace platform

// The lambda runs during static initialisation, before main. It only hands over a factory, so no
// window or context exists until that factory's display is opened.
static const bool axe_gl_display_registered = [] {
    ::platform::SetDisplayFactory([] { return std::unique_ptr<::platform::Display>(new ::platform::GlDisplay()); });
    return true;
}();
