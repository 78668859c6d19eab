/*
 * Makes an OpenGL ES 3.0 context without a window by trying three kinds of display in turn and
 * keeping the first that works all the way to being current. InitDisplay opens each kind once and
 * remembers the outcome, so contexts of one kind share a display. Each context owns only its
 * context and optional surface. The reason for each failed try is gathered and reported when none
 * is left.
 */
#include "platform/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <map>
#include <vector>

namespace platform {
namespace {

// EGL displays are initialised once per platform and kept for the life of the program: Mesa's
// displays are reference counted per process, and terminating one under another live context
// would break it.
struct DisplayEntry {
    EGLDisplay display = EGL_NO_DISPLAY;
    // Set with no display, it means that the kind failed before and is not tried again.
    bool tried = false;
};

// Finds a whole name in a list separated by spaces. A plain substring search would also accept a
// longer name that merely begins with or contains this one. A null list, as a failed query gives,
// holds nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay InitDisplay(const std::string& which, std::string& why) {
    static std::map<std::string, DisplayEntry> displays;
    DisplayEntry& e = displays[which];
    if (e.tried) {
        if (e.display == EGL_NO_DISPLAY) why = which + ": not available";
        return e.display;
    }
    // Marked before the work starts, so each early return below leaves a remembered failure. Later
    // calls then get the short "not available" reason.
    e.tried = true;

    // Asked without a display, this gives the extensions of EGL itself, which say what kinds of
    // display can be opened. It is null where EGL doesn't support the question.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // eglGetProcAddress may return a pointer even for a function that isn't supported, so the
    // extension list is checked as well before the call.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = EGL_NO_DISPLAY;
    if (which == "surfaceless") {
        if (!getPlatformDisplay || !HasExtension(client, "EGL_MESA_platform_surfaceless")) {
            why = "surfaceless: EGL_MESA_platform_surfaceless is missing";
            return EGL_NO_DISPLAY;
        }
        d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    } else if (which == "device") {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        if (!getPlatformDisplay || !queryDevices || !HasExtension(client, "EGL_EXT_platform_device")) {
            why = "device: EGL_EXT_platform_device is missing";
            return EGL_NO_DISPLAY;
        }
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        // The first device listed is taken. With none, d stays empty and is reported as "no
        // display" below.
        if (queryDevices(8, devices, &count) && count > 0)
            d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
    } else {
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (d == EGL_NO_DISPLAY) {
        why = which + ": no display";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        why = which + ": eglInitialize failed (EGL error " + std::to_string(eglGetError()) + ")";
        return EGL_NO_DISPLAY;
    }
    // Stored only once initialised, so a later call never gets a display that failed to start.
    e.display = d;
    return d;
}

}  // namespace

// The display is shared with other contexts and stays initialised.
EglContext::~EglContext() {
    EGLDisplay d = static_cast<EGLDisplay>(display_);
    if (d == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context while it is current, so it is let go first. Another
    // context that is current on this thread is left alone.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(d, static_cast<EGLContext>(context_));
    if (surface_) eglDestroySurface(d, static_cast<EGLSurface>(surface_));
}

std::unique_ptr<EglContext> EglContext::Create(std::string& error) {
    std::string reasons;
    for (const char* which : {"surfaceless", "device", "pbuffer"}) {
        std::string why;
        EGLDisplay d = InitDisplay(which, why);
        if (d == EGL_NO_DISPLAY) {
            reasons += (reasons.empty() ? "" : "; ") + why;
            continue;
        }
        const bool pbuffer = std::strcmp(which, "pbuffer") == 0;
        // The bound API is a state of the thread and decides what kind of context eglCreateContext
        // makes.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(which) + ": no OpenGL ES API";
            continue;
        }
        // A surface type of 0 asks for no kind of surface. Leaving the attribute out would ask for
        // window support, EGL's default, which a display without windows may not offer.
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                        EGL_SURFACE_TYPE,    pbuffer ? EGL_PBUFFER_BIT : 0,
                                        EGL_RED_SIZE,        8,
                                        EGL_GREEN_SIZE,      8,
                                        EGL_BLUE_SIZE,       8,
                                        EGL_ALPHA_SIZE,      8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) {
            const char* ext = eglQueryString(d, EGL_EXTENSIONS);
            // Without a matching configuration a context can still be made where EGL allows one
            // with none. The pbuffer way can't use this, as its surface needs a configuration.
            if (pbuffer || !HasExtension(ext, "EGL_KHR_no_config_context")) {
                reasons += (reasons.empty() ? "" : "; ") + std::string(which) + ": no OpenGL ES 3 configuration";
                continue;
            }
            config = EGL_NO_CONFIG_KHR;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
        if (ctx == EGL_NO_CONTEXT) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(which) + ": cannot create an OpenGL ES 3.0 context";
            continue;
        }
        EGLSurface surface = EGL_NO_SURFACE;
        if (pbuffer) {
            // The surface is there only so that the context can be made current; its small size
            // doesn't limit drawing into framebuffer objects.
            const EGLint pbAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface = eglCreatePbufferSurface(d, config, pbAttribs);
            if (surface == EGL_NO_SURFACE) {
                // No EglContext owns ctx yet, so it is destroyed by hand.
                eglDestroyContext(d, ctx);
                reasons += (reasons.empty() ? "" : "; ") + std::string(which) + ": cannot create a pbuffer";
                continue;
            }
        }
        // From here on the destructor cleans up, also when MakeCurrent fails and the loop moves
        // on. The constructor is private, which rules out std::make_unique.
        std::unique_ptr<EglContext> c(new EglContext());
        c->display_ = d;
        c->context_ = ctx;
        c->surface_ = surface == EGL_NO_SURFACE ? nullptr : surface;
        c->kind_ = which;
        if (!c->MakeCurrent()) {
            reasons += (reasons.empty() ? "" : "; ") + std::string(which) + ": cannot make the context current";
            continue;
        }
        return c;
    }
    error = "no offscreen OpenGL ES 3.0 context over EGL (" + reasons + ")";
    return nullptr;
}

bool EglContext::MakeCurrent() {
    // The same surface serves for drawing and reading; without one, the context is made current
    // with no surface at all.
    EGLSurface s = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

}  // namespace platform
