// An OpenGL ES 3.0 context with no window, over EGL: for screenshots and the renderer's tests.
// Works headless, with no X server and no GPU (Mesa's software rasteriser), as root in CI.
// Drawing goes into framebuffer objects (see RenderTarget); the context has no default surface.
#pragma once

#include <memory>
#include <string>

namespace platform {

class EglContext {
public:
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // A new context made current on this thread, or nullptr with the reason in `error`. Tries a
    // surfaceless display first, then an EGL device, then the default display with a small pbuffer.
    static std::unique_ptr<EglContext> Create(std::string& error);

    bool MakeCurrent();
    // Which way the context was made ("surfaceless", "device", "pbuffer").
    const std::string& kind() const { return kind_; }

private:
    EglContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    std::string kind_;
};

}  // namespace platform
