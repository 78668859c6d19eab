// The GL copies of the meshes and pictures the renderer draws, made on first use and remade when
// their version changes. A copy is kept while its mesh or picture lives and let go by Sweep once
// it is gone. Needs the renderer's GL context current.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Image.h"
#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"

namespace platform {

struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

class GpuCache {
public:
    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The mesh's vertex array: positions at attribute 0, normals at 1, texture coordinates at 2, and
    // attributes 3 to 8 read per instance (DrawQueue binds them before each draw).
    GpuMesh* Mesh(const std::shared_ptr<platform::Mesh>& mesh);
    // The picture as a mipmapped texture; `fallback` for none.
    GLuint Texture(const std::shared_ptr<const Image>& image, GLuint fallback);
    // Lets go of the copies whose meshes and pictures are gone.
    void Sweep();

private:
    struct GpuTexture {
        std::weak_ptr<const Image> owner;
        uint32_t version = 0;
        int width = 0, height = 0;
        GLuint id = 0;
    };
    static void Release(GpuMesh& m);

    std::map<const platform::Mesh*, GpuMesh> meshes_;
    std::map<const Image*, GpuTexture> textures_;
    std::vector<float> staging_;  // interleaved vertices on their way to the GL
};

}  // namespace platform
