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
    static constexpr uint32_t kNowhere = 0xffffffffu;
    std::weak_ptr<Mesh> owner;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint shadowVao = 0;  // positions and the instances' model matrices only (GpuCache::ShadowVao)
    GLsizei indexCount = 0;
    // The instance record each vertex array's attributes 3 on point at (vao, shadowVao), so that a
    // draw from the same record as the last frame's sets nothing.
    uint32_t instancesAt[2] = {kNowhere, kNowhere};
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
    // A second vertex array of the mesh for the shadow map: positions at attribute 0 and the
    // instances' model matrices at 3 to 6; made on first use.
    GLuint ShadowVao(GpuMesh& mesh);
    // The picture as a mipmapped texture; `fallback` for none.
    GLuint Texture(const std::shared_ptr<const Image>& image, GLuint fallback);
    // Texels sent to the GL for pictures since the cache was made.
    uint64_t texelsUploaded() const { return texelsUploaded_; }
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
    std::vector<uint8_t> texels_;  // a band of a picture made RGBA8 for the GL
    uint64_t texelsUploaded_ = 0;
};

}  // namespace platform
