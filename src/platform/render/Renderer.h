// The one renderer (OpenGL ES 3.0): draws the current world through the main camera, lit by the
// sun with a soft shadow map, then the interface's draw list on top. Needs a current GL context
// (a window's or an offscreen one, see GlDisplay).
//
// A frame, in order: the sun's shadow map from the opaque shadow casters; the opaque renderers;
// the transparent ones back to front (blended, no depth writes); the world-space interface
// batches (depth tested, blended); the screen-space interface batches in order (blended, no depth).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Math.h"
#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"
#include "platform/render/UiDraw.h"

namespace platform {

class Camera;
class Light;
class Material;
class MeshRenderer;

struct RenderStats {
    int opaque = 0;         // opaque renderers drawn
    int transparent = 0;    // transparent renderers drawn
    int culled = 0;         // renderers outside the camera's view
    int shadowCasters = 0;  // renderers drawn into the shadow map
    int uiBatches = 0;      // interface batches drawn (screen and world)
    bool camera = false;    // a camera was found
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the shadow map (the GL context must be current).
    bool Init(std::string& error);
    // Draws one frame into `framebuffer` (0: the window) of `width` x `height` pixels.
    void Render(GLuint framebuffer, int width, int height);
    const RenderStats& stats() const { return stats_; }

    // Sides of the square shadow map in texels (set before Init). 2048 by default.
    int shadowMapSize = 2048;

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> owner;
        uint32_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Image> owner;
        uint32_t version = 0;
        int width = 0, height = 0;
        GLuint id = 0;
    };
    struct Item {
        MeshRenderer* renderer = nullptr;
        const Material* material = nullptr;
        GpuMesh* mesh = nullptr;
        Mat4 model{1};
        Mat3 normalMatrix{1};
        bool mirrored = false;
        Vec3 center{0};
        float radius = 0;
        float depth = 0;
    };
    struct Sun {
        Vec3 toLight{0, 1, 0};
        Vec3 color{1};
        Vec3 sky{0.6f};
        Vec3 ground{0.4f};
        bool shadows = false;
        float strength = 0;
        Mat4 lightViewProj{1};
        Mat4 shadowMatrix{1};  // world to shadow-map texture coordinates and depth
        float texel = 0;
    };

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    GLuint TextureFor(const std::shared_ptr<const Image>& image);
    void Collect(std::vector<Item>& items);
    Sun SetUpSun(const Camera* camera, float aspect);
    void DrawShadowMap(const std::vector<Item>& items, const Mat4& lightViewProj);
    void DrawItem(const Item& item);
    void DrawUiBatch(const UiBatch& batch, const Mat4& mvp);
    void SweepCaches();

    bool ready_ = false;
    gl::Program surface_, depth_, ui_;
    GLuint shadowTex_ = 0, shadowFbo_ = 0;
    GLuint white_ = 0;
    GLuint samplerRepeat_ = 0, samplerClamp_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    std::map<const Mesh*, GpuMesh> meshes_;
    std::map<const Image*, GpuTexture> textures_;
    UiDrawList uiList_;
    RenderStats stats_;
    uint64_t frames_ = 0;
};

}  // namespace platform
