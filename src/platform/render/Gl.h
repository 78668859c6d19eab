// OpenGL ES 3.0 for the renderer: the one header that brings in GL, and small helpers for shader
// programs and texture uploads. Only what OpenGL ES 3.0 (and so WebGL2) offers is used: no desktop-only calls.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Image.h"

namespace platform::gl {

// A linked shader program. Move-only; deletes the program with the current context.
class Program {
public:
    Program() = default;
    ~Program();
    Program(Program&& o) noexcept : id_(o.id_), pending_(o.pending_), vs_(o.vs_), fs_(o.fs_) {
        o.id_ = o.pending_ = o.vs_ = o.fs_ = 0;
    }
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links GLSL ES 3.00 sources; on failure `error` holds the compiler's log with `name`.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string& error);
    // Build in two halves: Start hands the sources to the driver and returns at once; Finish waits
    // for the result (the first question about a program waits for its compiler). Programs started
    // together compile side by side while the caller goes on.
    void Start(const char* vertexSource, const char* fragmentSource);
    bool Finish(const std::string& name, std::string& error);
    GLuint id() const { return id_; }
    // -1 when the program has no such active uniform (setting it is then a no-op in GL).
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
    GLuint pending_ = 0, vs_ = 0, fs_ = 0;  // a started program and its shaders, until Finish
};

// Text of the first pending GL error ("" when there is none); clears every pending error.
std::string TakeError();

// Sends `region` of `image` into the bound 2D texture, as RGBA8 with the region's top-left at texel
// (x, y): from the picture's own bytes where whole rows of an RGBA8 picture are sent, else made
// RGBA8 in `scratch` in bands of at most 16384 texels, so that a big picture of one byte a pixel
// is never widened whole (in the browser that would grow the game's memory). Returns the texels sent.
uint64_t TexSubImage(const Image& image, Image::Region region, int x, int y, std::vector<uint8_t>& scratch);

}  // namespace platform::gl
