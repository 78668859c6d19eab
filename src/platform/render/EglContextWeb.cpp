// The browser's EGL makes contexts on the page's canvas only: it has no pbuffer and no surfaceless
// display, so there is no offscreen context (screenshots and the renderer's tests are a desktop
// feature).
#include "platform/render/EglContext.h"

namespace platform {

EglContext::~EglContext() = default;

std::unique_ptr<EglContext> EglContext::Create(std::string& error) {
    error = "offscreen rendering is a desktop feature: the browser draws on its page only";
    return nullptr;
}

// Never made, so never current.
bool EglContext::MakeCurrent() { return display_ && context_ && surface_; }

}  // namespace platform
