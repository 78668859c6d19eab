/*
 * Makes an offscreen framebuffer, plain or multisampled, and reads it back as an opaque picture.
 * Create first drops the old storage, then makes the plain target and, if more than one sample is
 * left after clamping, a multisampled one to draw into. Read copies the multisampled colours into
 * the plain target before fetching the pixels. samples_ decides which of the two is drawn into, so
 * it must match the framebuffers that exist. Create, Read and Release need the GL context to be
 * current.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
    GLuint fbos[] = {msaaFbo_, resolveFbo_};
    GLuint rbs[] = {msaaColor_, msaaDepth_, resolveColor_, resolveDepth_};
    // Names of 0 stand for what was not made and are skipped.
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    // Zeroed so that a second Release, or the destructor after one, deletes nothing again.
    msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
    width_ = height_ = 0;
}

bool RenderTarget::Create(int width, int height, int samples, std::string& error, bool depth) {
    Release();
    GLint maxSize = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Tested after Release: a refused size leaves no target, not the former one.
    if (width < 1 || height < 1 || width > maxSize || height > maxSize) {
        error = "an offscreen picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is outside what the GL allows (1 to " + std::to_string(maxSize) + ")";
        return false;
    }
    width_ = width;
    height_ = height;
    // A request for 8 samples where the GL offers 4 gives 4. The inner max keeps the upper bound
    // from falling below the lower one.
    samples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
    // Beyond 4096 x 4096 pixels the samples would cost gigabytes: draw without them.
    if (static_cast<int64_t>(width) * height > 4096 * 4096) samples_ = 1;

    // The multisampled target is drawn into and resolved into the plain one, which then needs no
    // depth of its own (at 1080 x 1920 that is 8 MB less).
    auto make = [&](GLuint& fbo, GLuint& color, GLuint& depth, int s, bool withDepth) {
        // Makes and binds one framebuffer with its storage and tells whether it is complete. The
        // names are written through the references even on failure, so that the caller can delete
        // them.
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // One renderbuffer of `format` attached at `attachment`, multisampled when s > 1.
        auto attach = [&](GLuint& rb, GLenum format, GLenum attachment) {
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, width, height);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
        };
        attach(color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        if (withDepth) attach(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    // The plain target is made in both cases, since Read takes its pixels from it. It gets depth
    // only when it is also the one drawn into.
    bool ok = make(resolveFbo_, resolveColor_, resolveDepth_, 1, samples_ == 1 && depth);
    if (ok && samples_ > 1 && !make(msaaFbo_, msaaColor_, msaaDepth_, samples_, depth)) {
        // Multisampling is a nicety: fall back to the plain target.
        glDeleteFramebuffers(1, &msaaFbo_);
        glDeleteRenderbuffers(1, &msaaColor_);
        glDeleteRenderbuffers(1, &msaaDepth_);
        // Zeroed by hand, so that a later Release does not delete these names twice; samples_ = 1
        // then turns framebuffer() to the plain target.
        msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
        samples_ = 1;
        // The plain target is drawn into after all: it needs its depth.
        if (depth) {
            // The failed attempt had bound its own framebuffer, so the plain one must be bound
            // again before depth is attached.
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glGenRenderbuffers(1, &resolveDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok) {
        // Built before Release, so that the message holds the errors of the creation and not of
        // the clean-up.
        error = "the GL cannot make an offscreen framebuffer (" + gl::TakeError() + ")";
        Release();
        return false;
    }
    return true;
}

bool RenderTarget::Read(Image& out, std::string& error) {
    if (!resolveFbo_) {
        error = "the offscreen picture was not created";
        return false;
    }
    if (samples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Averages the samples of each pixel. GL asks for equal rectangles when it resolves a
        // multisampled source; depth is left behind because only colour is read.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    // Rows come tightly packed, as the stride below expects; a setting of 8 left by someone else
    // would pad rows of an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A local picture, so that `out` is untouched when reading fails.
    Image img(width_, height_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels().data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (std::string e = gl::TakeError(); !e.empty()) {
        error = "reading the offscreen picture failed (" + e + ")";
        return false;
    }
    // GL reads from the bottom row up; pictures keep row 0 at the top: the rows are swapped in place.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> row(stride);
    // Stops at the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* top = img.pixels().data() + static_cast<size_t>(y) * stride;
        uint8_t* bottom = img.pixels().data() + static_cast<size_t>(height_ - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    // Alpha is every fourth byte from index 3; whatever drawing left there is replaced by full
    // opacity.
    for (size_t i = 3; i < img.pixels().size(); i += 4) img.pixels()[i] = 255;
    img.Touch();
    out = std::move(img);
    return true;
}

}  // namespace platform
