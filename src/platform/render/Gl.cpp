/*
 * Builds shader programs in two steps, drains GL errors and uploads parts of images to textures.
 * Start issues the compiles and the link without asking how they went, and Finish collects the
 * result, so several programs can be started before the first is waited for. A program that was
 * finished earlier stays usable until a new one has linked.
 */
#include "platform/render/Gl.h"

#include <algorithm>
#include <vector>

namespace platform::gl {
namespace {

// The compile status is left unread, since asking for it can make the driver finish the compile on
// the spot.
GLuint StartShader(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The compiler's complaint about shader `s`, or "" when it compiled.
std::string ShaderError(GLuint s, GLenum kind, const std::string& name) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return "";
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zero character, so that an empty log still reads as an empty string.
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, text.data());
    return "shader '" + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + text.data();
}

}  // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
    if (pending_) glDeleteProgram(pending_);
    if (vs_) glDeleteShader(vs_);
    if (fs_) glDeleteShader(fs_);
}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        // This program's own GL objects go first, as their names are about to be overwritten. The
        // source's are then zeroed so that its destructor doesn't delete what was handed over.
        for (GLuint p : {id_, pending_}) if (p) glDeleteProgram(p);
        for (GLuint sh : {vs_, fs_}) if (sh) glDeleteShader(sh);
        id_ = o.id_;
        pending_ = o.pending_;
        vs_ = o.vs_;
        fs_ = o.fs_;
        o.id_ = o.pending_ = o.vs_ = o.fs_ = 0;
    }
    return *this;
}

bool Program::Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
    Start(vertexSource, fragmentSource);
    return Finish(name, error);
}

void Program::Start(const char* vertexSource, const char* fragmentSource) {
    // A start that was never finished is dropped. The finished program in id_ is untouched.
    if (pending_) glDeleteProgram(pending_);
    if (vs_) glDeleteShader(vs_);
    if (fs_) glDeleteShader(fs_);
    vs_ = StartShader(GL_VERTEX_SHADER, vertexSource);
    fs_ = StartShader(GL_FRAGMENT_SHADER, fragmentSource);
    pending_ = glCreateProgram();
    glAttachShader(pending_, vs_);
    glAttachShader(pending_, fs_);
    glLinkProgram(pending_);
}

bool Program::Finish(const std::string& name, std::string& error) {
    if (!pending_) {
        error = "shader '" + name + "' was never started";
        return false;
    }
    const GLuint p = pending_, vs = vs_, fs = fs_;
    // Cleared before the outcome is known, so neither result leaves anything pending. A second
    // Finish without a new Start reports "was never started".
    pending_ = vs_ = fs_ = 0;
    // A program that links had shaders that compiled: their status is asked only when it does not.
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // The vertex shader's fault is reported before the fragment shader's, and the link log is read
    // only when both compiled.
    if (!ok) {
        error = ShaderError(vs, GL_VERTEX_SHADER, name);
        if (error.empty()) error = ShaderError(fs, GL_FRAGMENT_SHADER, name);
        if (error.empty()) {
            GLint len = 0;
            glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
            glGetProgramInfoLog(p, len, nullptr, text.data());
            error = "shader '" + name + "' does not link: " + text.data();
        }
    }
    // Shaders still attached are only marked for deletion and go when their program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        glDeleteProgram(p);
        return false;
    }
    // Replaced only after success: a failed rebuild keeps the old program. Uniform locations
    // belong to one program, so they have to be asked for again after this.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

std::string TakeError() {
    std::string first;
    // GL can hold several errors at once. All are taken, so none is blamed on later calls, but
    // only the first is named.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (!first.empty()) continue;
        switch (e) {
            case GL_INVALID_ENUM: first = "GL_INVALID_ENUM"; break;
            case GL_INVALID_VALUE: first = "GL_INVALID_VALUE"; break;
            case GL_INVALID_OPERATION: first = "GL_INVALID_OPERATION"; break;
            case GL_OUT_OF_MEMORY: first = "GL_OUT_OF_MEMORY"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: first = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
            default: first = "GL error " + std::to_string(e); break;
        }
    }
    return first;
}

// Uploads region r of the image to (x, y) of the bound texture and returns the number of pixels
// sent, 0 for an empty region.
uint64_t TexSubImage(const Image& image, Image::Region r, int x, int y, std::vector<uint8_t>& scratch) {
    if (r.empty()) return 0;
    const bool ownRows = image.channels() == 4 && r.w == image.width();
    // Full-width regions of four-channel images go up in one call, others in strips of about 16384
    // pixels. A region 256 wide and 100 high goes as 64 rows and then 36; one wider than 16384
    // goes row by row.
    const int rows = ownRows ? r.h : std::max(1, 16384 / r.w);
    for (int row = 0; row < r.h; row += rows) {
        const int n = std::min(rows, r.h - row);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, r.w, n, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.Rgba8Region({r.x, r.y + row, r.w, n}, scratch));
    }
    // Widened before multiplying, so a large region can't overflow an int.
    return static_cast<uint64_t>(r.w) * r.h;
}

}  // namespace platform::gl
