// The one renderer (OpenGL ES 3.0): draws the current world through the main camera, lit by the
// sun with a soft shadow map, then the interface's draw list on top. Needs a current GL context
// (a window's or an offscreen one, see GlDisplay).
//
// A frame, in order: the sun's shadow map from the opaque shadow casters; the opaque renderers,
// nearest first, and after them the still geometry merged by material (StaticMerge), the biggest
// last, so that the ground's hidden fragments fail the depth test instead of being shaded; the
// transparent ones back to front (blended, no depth writes); the world-space interface (depth
// tested, blended); with the edge filter, the filter pass; the world-space labels kept on screen and
// the screen-space interface in order (blended, no depth).
//
// Renderers that draw one mesh the same way are drawn together, instanced (DrawQueue); shapes of
// one kind share one unit mesh (MeshFilter::UnitMesh) and so draw together whatever their size; the
// interface's pictures share one atlas (UiAtlas), so that it draws in one call for the screen and
// two for the world where it can.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Math.h"
#include "platform/render/DrawQueue.h"
#include "platform/render/EdgeFilter.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuCache.h"
#include "platform/render/Mesh.h"
#include "platform/render/StaticMerge.h"
#include "platform/render/UiAtlas.h"
#include "platform/render/UiDraw.h"

namespace platform {

class Camera;
class Light;
class Material;
class MeshRenderer;
struct ShadowFit;

struct RenderStats {
    int opaque = 0;           // opaque renderers drawn (the merged still ones included)
    int transparent = 0;      // transparent renderers drawn
    int culled = 0;           // renderers outside the camera's view
    int shadowCasters = 0;    // renderers drawn into the shadow map
    int uiBatches = 0;        // draw calls of the interface (screen and world)
    int drawCalls = 0;        // draw calls sent to the GL in all, the shadow map's included
    int triangles = 0;        // triangles those calls drew
    int programSwitches = 0;  // changes of the shader program in use
    int shadowMapTexels = 0;  // texels of the shadow map drawn (0 without shadows)
    bool camera = false;      // a camera was found
};

// How a frame's edges are smoothed.
enum class Antialias {
    Target,      // by the target's own samples (a multisampled window, the browser's canvas), if any
    EdgeFilter,  // by a filter pass over the 3D picture (offscreen pictures, see EdgeFilter)
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders (the GL context must be current).
    bool Init(std::string& error);
    // Draws one frame into `framebuffer` (0: the window) of `width` x `height` pixels. With the
    // edge filter the framebuffer needs no depth of its own.
    void Render(GLuint framebuffer, int width, int height);
    // The interface of a frame of `width` x `height` pixels laid out, as Render does first, and with
    // `pictures` its pictures brought into the atlas: a Render of the same frame after it finds
    // them done (the texts' layouts are kept, the atlas keeps what it has).
    void PrepareInterface(int width, int height, bool pictures);
    const RenderStats& stats() const { return stats_; }
    // Texels of pictures sent to the GL since the renderer was made (textures and the interface's
    // atlas, borders included): what a picture's change cost to upload.
    uint64_t texelsUploaded() const { return gpu_.texelsUploaded() + atlas_.texelsUploaded(); }
    // Lets go of the storage kept between frames only to save making it again (the edge filter's
    // picture and depth), and of any framebuffer deleted since the last frame; the next frame makes
    // what it needs anew. For a one-off picture whose memory counts.
    void Trim();

    // The shadows' sharpness: texels across a square map around the camera's whole view out to the
    // shadow distance (256 to 4096; 2048 by default). The map drawn covers only what the camera
    // sees (ShadowFit), at that texel size, and is smaller.
    int shadowMapSize = 2048;
    Antialias antialias = Antialias::Target;
    // Whether the GL's errors are read (every 120 frames, and logged). A browser's WebGL reports its
    // own in the console, and reading them there waits for its GPU process to finish every frame
    // sent so far: a stall of a frame's length.
    bool readErrors = true;

private:
    struct Item {
        MeshRenderer* renderer = nullptr;
        const Material* material = nullptr;
        GpuMesh* mesh = nullptr;
        Mat4 model{1};
        bool mirrored = false;
        Vec3 center{0};  // world bounds: centre and half extents
        Vec3 extent{0};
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
        int width = 0, height = 0;  // texels of the map drawn
    };

    void Collect();
    Sun SetUpSun(const Camera* camera, float aspect);
    bool ShadowTexture(int texels);
    void QueueShadowCasters(const Mat4& lightViewProj);
    void QueueScene(const Mat4& viewProj, const Vec3& camPos, const Vec3& camFwd);
    void DrawShadowMap(const Sun& sun);
    void DrawBatches(const std::vector<DrawBatch>& batches, bool shadowPass);
    void DrawScene(const Camera& camera, const Sun& sun, const Mat4& viewProj, const Color& sky);
    // One part of the interface, in the order they are drawn: the world's canvases in depth, the
    // screen's canvases beneath the labels, the world's labels kept on top, the rest of the screen's.
    enum class UiPart { WorldInDepth, ScreenBeneath, WorldOnTop, Screen };
    void DrawUi(const Mat4& mvp, UiPart part);
    void UploadInstances();
    // Every draw call and program change goes through these, so that the stats count them.
    void UseProgram(const gl::Program& program);
    void DrawTriangles(GLsizei indexCount, GLsizei instances = 1);

    bool ready_ = false;
    gl::Program surface_, depth_, ui_;
    GpuCache gpu_;
    StaticMerge statics_;
    UiAtlas atlas_;
    EdgeFilter edgeFilter_;
    GLuint shadowTex_ = 0, shadowFbo_ = 0;
    int shadowTexSize_ = 0;
    GLuint white_ = 0;
    GLuint samplerRepeat_ = 0, samplerClamp_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint trimFbo_ = 0, trimColor_ = 0;  // one pixel, drawn into by Trim
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;

    // The frame's work, kept between frames for its storage.
    std::vector<Item> items_;
    DrawQueue queue_;
    std::vector<InstanceRecord> records_;
    std::vector<DrawBatch> shadowBatches_, opaqueBatches_, staticBatches_, transparentBatches_;
    std::vector<const Item*> transparent_;
    std::vector<UiVertex> uiVertices_;
    std::vector<uint32_t> uiIndices_;
    Vec3 sceneLo_{0}, sceneHi_{0};
    bool sceneAny_ = false;

    UiDrawList uiList_;
    RenderStats stats_;
    GLuint program_ = 0;  // the program in use, 0 before the frame's first
    uint64_t frames_ = 0;
};

}  // namespace platform
