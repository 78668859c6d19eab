/*
 * Owns an offscreen picture with depth and the shader pass that copies it, smoothed, into another
 * framebuffer. Scene hands out the framebuffer to draw into, and Resolve then reads its texture.
 * The picture is remade when the size changes, while the shader and the vertex array are built
 * once and outlive it.
 */
#include "platform/render/EdgeFilter.h"

#include "platform/core/Log.h"
#include "platform/render/Shaders.h"

namespace platform {

// The vertex array goes here and not in Release, because Scene calls Release on each change of
// size and Build would not make it again.
EdgeFilter::~EdgeFilter() {
    Release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void EdgeFilter::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool EdgeFilter::Build() {
    // Either outcome is final: a success is reused and a failure is not compiled or logged again.
    if (built_ || failed_) return built_;
    std::string error;
    if (!program_.Build("edge filter", shaders::kScreenVertex, shaders::kEdgeFilterFragment, error)) {
        failed_ = true;
        log::Warn("renderer: ", error, "; offscreen pictures are drawn without smoothing their edges");
        return false;
    }
    uScene_ = program_.Uniform("uScene");
    uTexel_ = program_.Uniform("uTexel");
    glGenVertexArrays(1, &vao_);  // the screen triangle needs no buffers, but GL wants a vertex array bound
    built_ = true;
    return true;
}

GLuint EdgeFilter::Scene(int width, int height) {
    // An unchanged size returns at once and leaves the framebuffer binding alone, while the path
    // below ends with framebuffer 0 bound. The caller has to bind the result itself.
    if (fbo_ && width == width_ && height == height_) return fbo_;
    if (!Build()) return 0;
    Release();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear: the filter reads between texels to blend across an edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Clears the half-made objects and the size, so the next call tries afresh.
        Release();
        return 0;
    }
    width_ = width;
    height_ = height;
    return fbo_;
}

void EdgeFilter::Resolve(GLuint target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // The screen triangle must cover every pixel of the viewport, whatever the scene left set.
    // These states are not put back afterwards.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Uniforms go to the program in use, so the caller makes program() current before Resolve.
    glUniform1i(uScene_, 0);
    // The step from one texel to the next: 0.00125 across for a width of 800. It needs a size,
    // hence a successful Scene beforehand.
    glUniform2f(uTexel_, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    // A sampler object left on unit 0 would override the linear filtering and clamping set on the
    // texture.
    glBindSampler(0, 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace platform
