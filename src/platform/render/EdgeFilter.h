// Antialiasing for a target without samples of its own: the 3D picture is drawn into a texture of
// the target's size, and a filter pass copies it into the target with its polygon edges smoothed
// (see the filter's shader in Shaders.h). The software rasteriser of offscreen pictures pays three
// times the fill for 4 samples a pixel; the filter costs about one more layer of pixels. Its shader
// is compiled when the first picture is asked for: a window and the browser's canvas, which keep
// their own samples, never pay for it. Needs the renderer's GL context current.
#pragma once

#include <string>

#include "platform/render/Gl.h"

namespace platform {

class EdgeFilter {
public:
    EdgeFilter() = default;
    ~EdgeFilter();
    EdgeFilter(const EdgeFilter&) = delete;
    EdgeFilter& operator=(const EdgeFilter&) = delete;

    // The framebuffer to draw the 3D picture into, `width` x `height` pixels with depth; 0 when it
    // cannot be made or the filter's shader does not build (the caller then draws straight into its
    // target; the shader's fault is logged once and not tried again).
    GLuint Scene(int width, int height);
    // Draws the filtered picture into `target` (its viewport set by the caller).
    void Resolve(GLuint target);
    const gl::Program& program() const { return program_; }
    // Lets go of the picture and depth (made again by the next Scene).
    void Release();

private:
    bool Build();

    gl::Program program_;
    bool built_ = false, failed_ = false;
    GLint uScene_ = -1, uTexel_ = -1;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace platform
