// An offscreen picture to draw into: a colour framebuffer with depth, multisampled if asked for
// and then resolved into a plain one before its pixels are read (screenshots, tests). Needs a
// current GL context.
#pragma once

#include <string>

#include "platform/core/Image.h"
#include "platform/render/Gl.h"

namespace platform {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the target at `width` x `height` pixels with up to `samples` samples (1 means no
    // multisampling; none above 4096 x 4096 pixels), with a depth buffer unless `depth` is false (a
    // target that only takes a finished picture, as the renderer's edge filter writes it). False
    // with the reason in `error`.
    bool Create(int width, int height, int samples, std::string& error, bool depth = true);
    // The framebuffer to draw into.
    GLuint framebuffer() const { return samples_ > 1 ? msaaFbo_ : resolveFbo_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    // Resolves the samples and reads the picture, row 0 at the top, fully opaque.
    bool Read(Image& out, std::string& error);
    // Lets go of the GL storage (Create makes it again).
    void Release();

private:
    int width_ = 0, height_ = 0, samples_ = 1;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
};

}  // namespace platform
