/*
 * Draws one frame of the scene and its interface into a given framebuffer. Render gathers the
 * enabled mesh renderers, splits off the still ones for merging, sets up the sun and its shadow
 * map, queues instances, uploads them, and then draws shadows, 3D picture and interface in that
 * order. The instances of all passes lie in one array, records_, and batches point into it by
 * index, so all queueing must be done before UploadInstances, and that before DrawBatches. Init
 * must have succeeded with the GL context current, otherwise Render draws nothing.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/Shaders.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

// Static, so that the pointers to it kept in items and merged parts stay valid from frame to
// frame.
const Material& DefaultMaterial() {
    static const Material m("Default", Color(0.8f, 0.8f, 0.8f, 1));
    return m;
}
const Color kNoCameraSky{0.56f, 0.80f, 0.95f, 1};

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The six sides of what a view-projection matrix shows. In clip space a point is inside while x, y
// and z lie between -w and w; x >= -w, for one, means that the last row plus the first, multiplied
// with the point, is not negative.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Vec4 row[4];
        // glm indexes the column first, so a row has to be gathered across the four columns.
        for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        planes[0] = row[3] + row[0];
        planes[1] = row[3] - row[0];
        planes[2] = row[3] + row[1];
        planes[3] = row[3] - row[1];
        planes[4] = row[3] + row[2];
        planes[5] = row[3] - row[2];
        // Divided by the length of the normal, with a floor that avoids a division by zero for a
        // degenerate matrix.
        for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
    }
    // Whether any of the box around `c` with half extents `e` can be inside.
    bool Sees(Vec3 c, Vec3 e) const {
        for (const Vec4& p : planes) {
            const Vec3 n(p);
            // The right side is how far the box reaches towards the plane. With normal (1, 0, 0),
            // p.w = 1 and a centre at x = -1.5 the distance is -0.5: a half extent of 0.4 is
            // outside, 0.6 may be seen. A box near an edge of the view can pass although it is
            // outside, which costs a draw but loses nothing.
            if (glm::dot(n, c) + p.w < -glm::dot(glm::abs(n), e)) return false;
        }
        return true;
    }
};

// The world box around a mesh box [lo, hi] carried by `model`: centre and half extents.
void WorldBox(const Mat4& model, Vec3 lo, Vec3 hi, Vec3& center, Vec3& extent) {
    const Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    center = Vec3(model * Vec4(c, 1));
    // Adds up how far each scaled and turned axis reaches, which saves carrying eight corners. A
    // unit cube turned by 45 degrees about y gets 0.354 + 0.354 = 0.707 in x and z, and 0.5 in y.
    extent = glm::abs(Vec3(model[0])) * e.x + glm::abs(Vec3(model[1])) * e.y + glm::abs(Vec3(model[2])) * e.z;
}

// Uniform locations, looked up once per program.
struct SurfaceUniforms {
    GLint viewProj, shadowMatrix, normalOffset, texture, textureScale, toLight, lightColor, sky, ground, shadows,
        shadowStrength, shadowMap, shadowTexel, cameraPos, fogColor, fog;
} su;
struct DepthUniforms {
    GLint viewProj;
} du;
struct UiUniforms {
    GLint mvp, texture;
} uu;

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (!ready_) return;
    // The shadow map may not exist yet; GL ignores the name 0 when deleting, so no test is needed.
    // The context must still be current here.
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &samplerRepeat_);
    glDeleteSamplers(1, &samplerClamp_);
    glDeleteBuffers(1, &instanceVbo_);
    if (trimFbo_) glDeleteFramebuffers(1, &trimFbo_);
    if (trimColor_) glDeleteRenderbuffers(1, &trimColor_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &uiIbo_);
}

bool Renderer::Init(std::string& error) {
    if (ready_) return true;
    // All three compile side by side before the first waits for its answer.
    surface_.Start(shaders::kSurfaceVertex, shaders::kSurfaceFragment);
    depth_.Start(shaders::kDepthVertex, shaders::kDepthFragment);
    ui_.Start(shaders::kUiVertex, shaders::kUiFragment);
    // Finish is called in order and stops at the first failure, whose reason is then left in
    // `error`.
    if (!surface_.Finish("surface", error) || !depth_.Finish("depth", error) || !ui_.Finish("interface", error)) return false;

    const gl::Program& s = surface_;
    // Filled by position: this order must match the order of the members of SurfaceUniforms, or
    // values would go to the wrong uniforms without any error.
    su = {s.Uniform("uViewProj"),   s.Uniform("uShadowMatrix"),  s.Uniform("uNormalOffset"), s.Uniform("uTexture"),
          s.Uniform("uTextureScale"), s.Uniform("uToLight"),     s.Uniform("uLightColor"),   s.Uniform("uSkyAmbient"),
          s.Uniform("uGroundAmbient"), s.Uniform("uShadows"),    s.Uniform("uShadowStrength"), s.Uniform("uShadowMap"),
          s.Uniform("uShadowTexel"),  s.Uniform("uCameraPos"),   s.Uniform("uFogColor"),     s.Uniform("uFog")};
    du = {depth_.Uniform("uViewProj")};
    uu = {ui_.Uniform("uMvp"), ui_.Uniform("uTexture")};

    // A white texel stands in for "no picture" so that one shader path serves both.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    // One texel is a whole mip chain by itself, so the texture is also complete under the
    // mipmapping samplers made below, which override the filters set here.
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Sampler objects override a texture's own settings, so one picture can repeat on a surface
    // and be clamped in the interface.
    glGenSamplers(1, &samplerRepeat_);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped, so that filtering at the edge of an interface picture does not mix in its opposite
    // side.
    glGenSamplers(1, &samplerClamp_);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    // The vertex array remembers the index buffer and, for each attribute, the vertex buffer bound
    // when its pointer was set. DrawUi then needs to bind just this array and refill the two
    // buffers. The locations 0, 1 and 2 must agree with the interface's vertex shader.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    if (std::string e = gl::TakeError(); !e.empty()) {
        error = "setting up the renderer failed (" + e + ")";
        return false;
    }
    // Set last, so that the other methods do nothing after a failed Init.
    ready_ = true;
    return true;
}

bool Renderer::ShadowTexture(int texels) {
    // Doubles from 256 up to 4096: a request for 700 texels gives 1024, and one beyond 4096 stays
    // at 4096.
    int size = 256;
    while (size < texels && size < 4096) size *= 2;
    if (shadowTex_ && size <= shadowTexSize_) return true;
    // Grown, never shrunk: a camera that swings back and forth does not make it again and again.
    if (!shadowTex_) {
        // The names are made once; growing gives the same texture new storage.
        glGenTextures(1, &shadowTex_);
        glGenFramebuffers(1, &shadowFbo_);
    }
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of comparing a reference depth with the stored one, and linear
    // filtering then blends such results, which softens the edge of a shadow.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has depth and no colour, so drawing to and reading from colour are both
    // turned off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        log::Warn("renderer: the GL cannot make a shadow map of ", size, " texels (", gl::TakeError(),
                  "); drawing without shadows");
        glDeleteTextures(1, &shadowTex_);
        glDeleteFramebuffers(1, &shadowFbo_);
        // Back to zero names and zero size, as before the first call, so that a later call does
        // not take the deleted texture for a usable one.
        shadowTex_ = shadowFbo_ = 0;
        shadowTexSize_ = 0;
        return false;
    }
    shadowTexSize_ = size;
    return true;
}

void Renderer::Trim() {
    if (!ready_) return;
    // The filter's storage is let go here; Render asks for it again through Scene when a frame
    // needs it.
    edgeFilter_.Release();
    // Mesa's software GL frees a deleted framebuffer's storage only once another framebuffer has
    // been drawn into: a clear of one pixel does that.
    if (!trimFbo_) {
        // The one-pixel target is made on the first call and kept until the destructor.
        glGenRenderbuffers(1, &trimColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, trimColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &trimFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, trimFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, trimColor_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, trimFbo_);
    // The viewport is left at one pixel; Render sets its own before it draws.
    glViewport(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Waits until the GL has carried out the clear and the deletions before it.
    glFinish();
}

// Skips the call when the program is already in use. This relies on every change of program in a
// frame going through here, and on Render forgetting the remembered one at its start.
void Renderer::UseProgram(const gl::Program& program) {
    if (program_ == program.id()) return;
    glUseProgram(program.id());
    program_ = program.id();
    ++stats_.programSwitches;
}

// Expects a vertex array with 32-bit indices to be bound. Empty draws are left out of the
// statistics too.
void Renderer::DrawTriangles(GLsizei indexCount, GLsizei instances) {
    if (indexCount <= 0 || instances <= 0) return;
    if (instances == 1)
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    else
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instances);
    ++stats_.drawCalls;
    // Whole triangles per instance times instances: 36 indices drawn 10 times count as 120.
    stats_.triangles += indexCount / 3 * instances;
}

void Renderer::Collect() {
    items_.clear();
    statics_.Begin();
    sceneAny_ = false;
    // Starts inside out, so that the first box replaces both ends; sceneAny_ tells whether there
    // was one.
    sceneLo_ = Vec3(1e30f);
    sceneHi_ = Vec3(-1e30f);
    for (MeshRenderer* r : MeshRenderer::All()) {
        if (!r->isActiveAndEnabled()) continue;
        MeshFilter* f = r->filter();
        if (!f) continue;
        const Material* material = r->sharedMaterial ? r->sharedMaterial.get() : &DefaultMaterial();
        // A picture follows the texture coordinates of the mesh itself; plain colours may take the
        // unit shape that others of its kind share.
        Mat4 toObject(1);
        std::shared_ptr<Mesh> mesh = material->texture ? f->mesh() : f->UnitMesh(toObject);
        if (!mesh || mesh->triangleCount() == 0) continue;
        // Read from right to left: unit shape to object, then object to world. `toObject` is the
        // identity when the mesh is used as it is.
        const Mat4 model = r->object().localToWorld() * toObject;
        // The signed volume scale: (-1, 1, 1) gives -1. Near zero the object is flat, and a
        // negative sign means it is mirrored, which later turns the winding round.
        const float det = glm::determinant(Mat3(model));
        if (!std::isfinite(det) || std::abs(det) < 1e-12f) continue;  // scaled to nothing: invisible
        Vec3 center, extent;
        WorldBox(model, mesh->boundsMin(), mesh->boundsMax(), center, extent);
        // Grown before any culling, because the shadow fit takes the lowest and highest point of
        // the whole scene from it.
        sceneLo_ = glm::min(sceneLo_, center - extent);
        sceneHi_ = glm::max(sceneHi_, center + extent);
        sceneAny_ = true;
        // Transparent surfaces stay single even when marked static, as they are sorted by distance
        // again each frame.
        if (r->isStatic && !material->transparent) {
            statics_.Add(r, material, mesh, model, r->castShadows, r->receiveShadows);
            continue;
        }
        Item it;
        it.renderer = r;
        it.material = material;
        // Fetched here once per item, so that the passes can group draws by comparing pointers.
        it.mesh = gpu_.Mesh(mesh);
        it.model = model;
        it.mirrored = det < 0;
        it.center = center;
        it.extent = extent;
        items_.push_back(it);
    }
    // Closes the set of this frame; the queueing steps read the casters and parts after this.
    statics_.End();
}

Renderer::Sun Renderer::SetUpSun(const Camera* camera, float aspect) {
    Sun sun;
    const Light* light = Light::main();
    if (!light) {
        // No sun in the scene: a soft light from above so that shapes still read.
        sun.toLight = glm::normalize(Vec3(-0.3f, 1.0f, -0.5f));
        sun.color = Vec3(0.75f);
        sun.sky = Vec3(0.55f, 0.6f, 0.68f);
        sun.ground = sun.sky * Vec3(0.7f, 0.66f, 0.6f);
        return sun;
    }
    Vec3 travel = math::Normalized(light->object().forward());
    // A direction that could not be normalised falls back to a sun shining straight down, which
    // keeps the lighting defined.
    if (travel == Vec3(0)) travel = Vec3(0, -1, 0);
    sun.toLight = -travel;
    sun.color = Rgb(light->color) * std::clamp(light->intensity, 0.0f, 8.0f);
    sun.sky = Rgb(light->ambientColor);
    // Light bounced off the ground: darker and a little warmer than the sky's.
    sun.ground = sun.sky * Vec3(0.72f, 0.66f, 0.58f);
    sun.strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    // Shadows need a camera to fit them to, something to draw, and a light that is not dark; any
    // one missing saves the whole pass.
    sun.shadows = light->shadows && camera && sceneAny_ && sun.strength > 0 && light->intensity > 0;
    if (!sun.shadows) return sun;

    const ShadowFit fit = FitShadow(*camera, aspect, light->object().rotation(), light->shadowDistance, sceneLo_.y,
                                    sceneHi_.y, std::clamp(shadowMapSize, 256, 4096));
    // The texture is asked for only when the fit found something. If it cannot be made, the sun
    // keeps its light and loses just its shadows.
    if (!fit.any || !ShadowTexture(std::max(fit.width, fit.height))) {
        sun.shadows = false;
        return sun;
    }
    sun.lightViewProj = fit.ViewProj();
    // Must follow ShadowTexture, which sets shadowTexSize_. The texture can be larger than the
    // fit: a map 700 texels wide covers 700 of 1024, and the lookup has to be scaled to that part.
    sun.shadowMatrix = fit.TextureMatrix(shadowTexSize_);
    sun.texel = fit.texel;
    sun.width = fit.width;
    sun.height = fit.height;
    return sun;
}

void Renderer::QueueShadowCasters(const Mat4& lightViewProj) {
    // Only what lies inside the map's box throws a shadow into it.
    Frustum fr(lightViewProj);
    for (const Item& it : items_) {
        if (!it.renderer->castShadows || it.material->transparent || !fr.Sees(it.center, it.extent)) continue;
        DrawKey key;
        // Depth depends on neither colour nor picture, so the mesh alone is the key and all
        // casters with the same mesh can join in one batch.
        key.mesh = it.mesh;
        queue_.Add(key, MakeInstance(it.model, Color::White(), false, false), 0);
        ++stats_.shadowCasters;
    }
    // Flushed before the merged casters are added and before QueueScene fills the same queue with
    // other keys.
    queue_.Flush(records_, shadowBatches_);
    if (const std::shared_ptr<Mesh>& casters = statics_.casters()) {
        DrawBatch b;
        b.key.mesh = gpu_.Mesh(casters);
        // Read before the push below, so that it is the index of the record about to be added.
        b.first = static_cast<uint32_t>(records_.size());
        b.count = 1;
        // The identity, because the merged mesh already holds world positions.
        records_.push_back(MakeInstance(Mat4(1), Color::White(), false, false));
        shadowBatches_.push_back(b);
        ++stats_.shadowCasters;
    }
}

void Renderer::QueueScene(const Mat4& viewProj, const Vec3& camPos, const Vec3& camFwd) {
    Frustum fr(viewProj);
    transparent_.clear();
    for (Item& it : items_) {
        if (!fr.Sees(it.center, it.extent)) {
            ++stats_.culled;
            continue;
        }
        // Distance along the view direction, not in a straight line, so that objects side by side
        // on one plane across the view have equal depth.
        it.depth = glm::dot(it.center - camPos, camFwd);
        const Material& m = *it.material;
        if (m.transparent) {
            transparent_.push_back(&it);
            continue;
        }
        // The key holds what forces a separate draw. Colour travels in the instance record, so red
        // and green boxes can still share one call.
        DrawKey key{it.mesh, gpu_.Texture(m.texture, white_), m.textureScale, m.doubleSided, it.mirrored};
        Color c = m.color;
        // Opaque materials are written with full alpha, whatever their colour says.
        c.a = 1;
        queue_.Add(key, MakeInstance(it.model, c, m.lit, it.renderer->receiveShadows && m.lit), it.depth);
        ++stats_.opaque;
    }
    // Appends the queued records now, so that the indices taken for the static parts below come
    // after them.
    queue_.Flush(records_, opaqueBatches_);

    for (const StaticMerge::Part& p : statics_.parts()) {
        // A merged part is culled as a whole by its world box, and its record below needs no
        // transform.
        const Vec3 c = (p.lo + p.hi) * 0.5f, e = (p.hi - p.lo) * 0.5f;
        if (!fr.Sees(c, e)) {
            ++stats_.culled;
            continue;
        }
        const Material& m = *p.material;
        DrawBatch b;
        b.key = DrawKey{gpu_.Mesh(p.mesh), gpu_.Texture(m.texture, white_), m.textureScale, m.doubleSided, false};
        b.first = static_cast<uint32_t>(records_.size());
        b.count = 1;
        Color color = m.color;
        color.a = 1;
        records_.push_back(MakeInstance(Mat4(1), color, m.lit, p.receiveShadows && m.lit));
        staticBatches_.push_back(b);
        ++stats_.opaque;
    }

    // Farthest first, as blending needs. The sort is stable, so surfaces at equal depth keep their
    // order and do not flicker. The pointers lead into items_, which must not grow after this
    // point.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Item* a, const Item* b) { return a->depth > b->depth; });
    for (const Item* it : transparent_) {
        const Material& m = *it->material;
        // With depths 9, 7, 5 and 3 and keys A, A, B, A this makes three batches: two instances of
        // A, one of B, one of A. The last A may not join the first batch, as it must be blended
        // over B.
        const DrawKey key{it->mesh, gpu_.Texture(m.texture, white_), m.textureScale, m.doubleSided, it->mirrored};
        // Neighbours in the back-to-front order that draw alike go in one call: its instances are
        // drawn in order, so the blending comes out the same.
        if (transparentBatches_.empty() || !(transparentBatches_.back().key == key)) {
            DrawBatch b;
            b.key = key;
            b.first = static_cast<uint32_t>(records_.size());
            b.depth = it->depth;
            transparentBatches_.push_back(b);
        }
        // The batch's records are neighbours in records_ because this loop adds one per item and
        // nothing else adds any meanwhile.
        ++transparentBatches_.back().count;
        // Here the colour keeps its alpha, which the blending uses.
        records_.push_back(MakeInstance(it->model, m.color, m.lit, it->renderer->receiveShadows && m.lit));
        ++stats_.transparent;
    }
}

void Renderer::UploadInstances() {
    // Without records there are no mesh batches either, so nothing will read the old contents.
    if (records_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A new store every frame: the GL need not wait for last frame's draws to finish reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records_.size() * sizeof(InstanceRecord)), records_.data(),
                 GL_STREAM_DRAW);
}

void Renderer::DrawBatches(const std::vector<DrawBatch>& batches, bool shadowPass) {
    GLuint texture = 0;
    Vec2 scale(-1);
    // Only changes of state are sent (every call costs, in a browser most of all); -1: not yet set.
    int mirrored = -1, culled = -1;
    GLuint vao = 0;
    // The attribute pointers belong to each vertex array (the shadow map's its own): they are set
    // only where the mesh's instances start elsewhere than last time. Binding GL_ARRAY_BUFFER is no
    // part of a vertex array's state, so once does for all.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Each mesh remembers its start separately for the two passes, since these use different
    // vertex arrays.
    const int pass = shadowPass ? 1 : 0;
    for (const DrawBatch& b : batches) {
        GpuMesh& m = *b.key.mesh;
        // Noted before ShadowVao is called, which would otherwise already have filled in the name.
        const bool making = shadowPass && !m.shadowVao;
        const GLuint v = shadowPass ? gpu_.ShadowVao(m) : m.vao;
        if (making) glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);  // the making bound the mesh's own
        if (v != vao) {
            vao = v;
            glBindVertexArray(vao);
        }
        // The start remembered from an earlier frame stays good: an attribute pointer refers to
        // the buffer's name and an offset, and the name stays the same when the store is renewed.
        // Changing instanceVbo_ itself would need these values reset.
        if (m.instancesAt[pass] != b.first) {
            PointInstanceAttributes(b.first, shadowPass);
            m.instancesAt[pass] = b.first;
        }
        // The depth pass uses no picture, and DrawShadowMap has set culling for all of its
        // batches.
        if (!shadowPass) {
            if (b.key.texture != texture) {
                texture = b.key.texture;
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, texture);
            }
            if (b.key.textureScale != scale) {
                scale = b.key.textureScale;
                glUniform2f(su.textureScale, scale.x, scale.y);
            }
            // Fronts run clockwise in our left-handed world; a mirrored object (negative scale)
            // turns its triangles' winding round. Double-sided surfaces need the winding too: the
            // shader turns the normal of a back face towards the viewer.
            if (int m = b.key.mirrored ? 1 : 0; m != mirrored) {
                mirrored = m;
                glFrontFace(m ? GL_CCW : GL_CW);
            }
            // Double-sided surfaces draw with culling off, so the flag is the opposite of the
            // key's.
            if (int c = b.key.doubleSided ? 0 : 1; c != culled) {
                culled = c;
                if (c)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
            }
        }
        DrawTriangles(b.key.mesh->indexCount, static_cast<GLsizei>(b.count));
    }
}

void Renderer::DrawShadowMap(const Sun& sun) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // Only the fitted corner of the texture is drawn into, matching the texture matrix made in
    // SetUpSun.
    glViewport(0, 0, sun.width, sun.height);
    // Clearing depth obeys the depth mask, so writing must be on before the clear.
    glDepthMask(GL_TRUE);
    // All of it, so that lookups just outside the box find nothing in the way.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a surface throw a shadow, so a single-faced plane does so from behind as well.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more on steep surfaces, so that a lit
    // surface does not shadow itself in stripes.
    glPolygonOffset(2.0f, 4.0f);
    UseProgram(depth_);
    glUniformMatrix4fv(du.viewProj, 1, GL_FALSE, glm::value_ptr(sun.lightViewProj));
    DrawBatches(shadowBatches_, true);
    // Turned off again, or the scene's own depth would be shifted too.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    stats_.shadowMapTexels = sun.width * sun.height;
}

void Renderer::DrawScene(const Camera& camera, const Sun& sun, const Mat4& viewProj, const Color& sky) {
    const Vec3 camPos = camera.object().position();
    // Uniform calls act on the program in use, so this has to come first.
    UseProgram(surface_);
    glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, glm::value_ptr(sun.shadowMatrix));
    // The offset grows with the size of a shadow texel, as a coarser map needs more room: a texel
    // of 0.02 gives 0.03.
    glUniform1f(su.normalOffset, sun.shadows ? sun.texel * 1.5f : 0.0f);
    glUniform3fv(su.toLight, 1, glm::value_ptr(sun.toLight));
    glUniform3fv(su.lightColor, 1, glm::value_ptr(sun.color));
    glUniform3fv(su.sky, 1, glm::value_ptr(sun.sky));
    glUniform3fv(su.ground, 1, glm::value_ptr(sun.ground));
    glUniform1i(su.shadows, sun.shadows ? 1 : 0);
    glUniform1f(su.shadowStrength, sun.shadows ? sun.strength : 0.0f);
    // One texel as a fraction of the whole texture, not of the fitted part: 1/1024 for a texture
    // of 1024. Zero when no map exists, which avoids dividing by zero.
    const float texel = shadowTexSize_ > 0 ? 1.0f / static_cast<float>(shadowTexSize_) : 0.0f;
    glUniform2f(su.shadowTexel, texel, texel);
    glUniform3fv(su.cameraPos, 1, glm::value_ptr(camPos));
    glUniform3f(su.fogColor, sky.r, sky.g, sky.b);
    // Packed into one vector: the switch, the start and the end of the fog.
    glUniform3f(su.fog, camera.fog ? 1.0f : 0.0f, camera.fogStart, camera.fogEnd);
    glUniform1i(su.texture, 0);
    glUniform1i(su.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sun.shadows ? shadowTex_ : 0);
    // No sampler on unit 1, so that the depth comparison set on the shadow texture itself stays in
    // force.
    glBindSampler(1, 0);
    // DrawBatches binds pictures on unit 0, so that unit is made active again after the shadow
    // map.
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, samplerRepeat_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Opaque surfaces go first and fill the depth buffer, so that the transparent ones drawn after
    // them are hidden where something stands in front.
    DrawBatches(opaqueBatches_, false);
    DrawBatches(staticBatches_, false);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target stays opaque: over an alpha of 1, a surface of
    // 0.25 leaves 0.25 + 1 * 0.75 = 1. With the colour factors it would sink to 0.8125.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against depth but do not write it, so they cannot hide one
    // another.
    glDepthMask(GL_FALSE);
    DrawBatches(transparentBatches_, false);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void Renderer::DrawUi(const Mat4& mvp, UiPart part) {
    const bool world = part == UiPart::WorldInDepth || part == UiPart::WorldOnTop;
    uiVertices_.clear();
    uiIndices_.clear();
    bool begun = false;
    // The state is set at the first real draw, so that a part without batches costs no GL call and
    // leaves the state alone.
    auto begin = [&] {
        if (begun) return;
        begun = true;
        UseProgram(ui_);
        glUniform1i(uu.texture, 0);
        glUniformMatrix4fv(uu.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Depth-tested world canvases sit in the scene; labels on top and the screen's interface
        // are read, not seen in depth.
        if (part == UiPart::WorldInDepth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, samplerClamp_);
        glBindVertexArray(uiVao_);
    };
    // Sends what has been gathered as one draw with `texture`.
    auto flush = [&](GLuint texture) {
        if (uiIndices_.empty()) return;
        // Must come before the buffers are filled: the index buffer's binding belongs to uiVao_,
        // which begin() binds.
        begin();
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)),
                     uiVertices_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndices_.size() * sizeof(uint32_t)),
                     uiIndices_.data(), GL_STREAM_DRAW);
        DrawTriangles(static_cast<GLsizei>(uiIndices_.size()));
        ++stats_.uiBatches;
        uiVertices_.clear();
        uiIndices_.clear();
    };
    auto add = [&](const UiBatch& b, const Mat4* model, const Vec4* rect) {
        const size_t n = b.vertices.size();
        // One index out of range drops the whole batch; in the joined buffer it would reach into
        // another batch's vertices.
        if (std::any_of(b.indices.begin(), b.indices.end(), [n](uint32_t i) { return i >= n; })) {
            log::Warn("an interface batch names a vertex it does not have; it is not drawn");
            return;
        }
        // Indices are shifted by what is already gathered: after 4 vertices, a batch's index 2
        // becomes 6.
        const auto base = static_cast<uint32_t>(uiVertices_.size());
        uiVertices_.insert(uiVertices_.end(), b.vertices.begin(), b.vertices.end());
        // Taken after the insert, which may have moved the vector's storage.
        UiVertex* out = uiVertices_.data() + base;
        // Written out by component (every vertex, every frame; the browser's build keeps glm's
        // operators as calls).
        if (model) {
            // World canvases are carried into world space here, so that canvases with different
            // transforms can still join in one draw under a single matrix. The bottom row is left
            // out, so `model` must be free of perspective.
            const Mat4& m = *model;
            for (size_t i = 0; i < n; ++i) {
                const float x = out[i].pos.x, y = out[i].pos.y, z = out[i].pos.z;
                out[i].pos.x = (m[0][0] * x + m[1][0] * y) + (m[2][0] * z + m[3][0]);
                out[i].pos.y = (m[0][1] * x + m[1][1] * y) + (m[2][1] * z + m[3][1]);
                out[i].pos.z = (m[0][2] * x + m[1][2] * y) + (m[2][2] * z + m[3][2]);
            }
        }
        if (rect) {
            const float u0 = rect->x, v0 = rect->y, du = rect->z, dv = rect->w;
            for (size_t i = 0; i < n; ++i) {
                const float u = out[i].uv.x, v = out[i].uv.y;
                // Maps 0..1 onto the picture's place in the atlas: with u0 = 0.25 and du = 0.5, u
                // = 1 gives 0.75. The clamp does by hand what the sampler does for a picture of
                // its own; without it, neighbours in the atlas would show.
                out[i].uv.x = u0 + (u < 0 ? 0 : u > 1 ? 1 : u) * du;
                out[i].uv.y = v0 + (v < 0 ? 0 : v > 1 ? 1 : v) * dv;
            }
        }
        // A left-over of one or two indices is cut off, 8 becoming 6; kept, it would shift every
        // triangle of the batches joined after it.
        const size_t whole = b.indices.size() - b.indices.size() % 3;
        for (size_t i = 0; i < whole; ++i) uiIndices_.push_back(base + b.indices[i]);
    };
    // Batches whose pictures are in the atlas join into one draw; one that is not is drawn on its
    // own, in its place, so that the order (later on top) holds.
    auto take = [&](const UiBatch& b, const Mat4* model) {
        if (b.vertices.empty() || b.indices.empty()) return;
        Vec4 rect;
        if (atlas_.Find(b.texture.get(), rect)) {
            add(b, model, &rect);
            return;
        }
        // First draws what was gathered from the atlas, then this batch alone. The buffers are
        // empty again afterwards, so the next atlas batch starts a new draw.
        flush(atlas_.texture());
        add(b, model, nullptr);
        flush(gpu_.Texture(b.texture, white_));
    };
    if (world) {
        const bool onTop = part == UiPart::WorldOnTop;
        for (const UiWorldBatch& wb : uiList_.world)
            if (wb.onTop == onTop) take(wb.batch, &wb.model);
    } else {
        for (const UiBatch& b : part == UiPart::ScreenBeneath ? uiList_.beneath : uiList_.screen) take(b, nullptr);
    }
    // Whatever is still gathered at the end comes from the atlas, since a batch with its own
    // picture is flushed at once.
    flush(atlas_.texture());
    if (begun) glDepthMask(GL_TRUE);
}

void Renderer::PrepareInterface(int width, int height, bool pictures) {
    if (!ready_ || width < 1 || height < 1) return;
    // Does the interface's part of a frame without drawing it, with the atlas filled only if
    // `pictures` is set. Render clears the list and builds it again, so nothing here needs to stay
    // current.
    uiList_.Clear();
    if (UiSource* ui = GetUiSource()) ui->BuildDrawList(uiList_, width, height);
    if (pictures && (!uiList_.screen.empty() || !uiList_.world.empty() || !uiList_.beneath.empty())) atlas_.Prepare(uiList_);
}

void Renderer::Render(GLuint framebuffer, int width, int height) {
    // Reset before the early return, so that a frame that draws nothing reports zeros and not the
    // last frame's counts.
    stats_ = {};
    if (!ready_ || width < 1 || height < 1) return;
    // Another user of the context may have changed the program since the last frame.
    program_ = 0;
    const float aspect = static_cast<float>(width) / height;

    uiList_.Clear();
    if (UiSource* ui = GetUiSource()) ui->BuildDrawList(uiList_, width, height);

    Camera* camera = Camera::main();
    // Without a main camera the first of the others serves. With none at all, the frame is a plain
    // sky colour with the screen's interface on it.
    if (!camera && !Camera::allCameras().empty()) camera = Camera::allCameras().front();
    stats_.camera = camera != nullptr;

    // Records and batches are emptied together, since a batch kept from the last frame would point
    // at records that no longer exist.
    records_.clear();
    shadowBatches_.clear();
    opaqueBatches_.clear();
    staticBatches_.clear();
    transparentBatches_.clear();
    items_.clear();
    sceneAny_ = false;
    if (camera) Collect();
    // After Collect, whose scene bounds the shadow fit uses.
    const Sun sun = SetUpSun(camera, aspect);
    if (sun.shadows) QueueShadowCasters(sun.lightViewProj);
    Mat4 viewProj(1);
    if (camera) {
        viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        QueueScene(viewProj, camera->object().position(), camera->object().forward());
    }
    UploadInstances();
    // Before any drawing, as DrawUi looks up each picture's place in the atlas.
    if (!uiList_.screen.empty() || !uiList_.world.empty() || !uiList_.beneath.empty()) atlas_.Prepare(uiList_);
    // Before the scene's target is bound, because this pass binds its own framebuffer and viewport
    // and the scene then reads the finished map.
    if (sun.shadows) DrawShadowMap(sun);

    // With the edge filter the 3D picture goes into the filter's texture first.
    GLuint sceneTarget = antialias == Antialias::EdgeFilter ? edgeFilter_.Scene(width, height) : 0;
    // A scene target of 0 means that the filter is off or could give none; the scene then goes
    // straight into the caller's framebuffer.
    const bool filtered = sceneTarget != 0;
    if (!filtered) sceneTarget = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, width, height);
    const Color sky = camera ? camera->clearColor : kNoCameraSky;
    glClearColor(sky.r, sky.g, sky.b, 1);
    // The clear below obeys the depth mask as well, so writing depth is turned on first.
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        DrawScene(*camera, sun, viewProj, sky);
        // Drawn while the scene's depth is still at hand, so that objects in front cover these
        // canvases. With the filter on, they pass through it with the scene.
        DrawUi(viewProj, UiPart::WorldInDepth);
    }
    if (filtered) {
        // Goes through UseProgram, so that the interface drawn next knows its own program has to
        // be set again.
        UseProgram(edgeFilter_.program());
        glViewport(0, 0, width, height);
        edgeFilter_.Resolve(framebuffer);
        ++stats_.drawCalls;
        ++stats_.triangles;
    }
    // The screen-space interface, in pixels from the bottom-left, round the labels kept on top.
    const Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    // Drawn after the filter, so that it does not soften the text. The three calls fix the layers:
    // beneath, world labels, then the screen's interface on top.
    DrawUi(ortho, UiPart::ScreenBeneath);
    if (camera) DrawUi(viewProj, UiPart::WorldOnTop);
    DrawUi(ortho, UiPart::Screen);

    // Leaves a known state for others who use the context and for the next frame: no vertex array
    // or sampler bound, blending and culling off, depth test and depth writing on.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE0);
    // Every 120 frames: the caches are swept and the GL's errors read. Reading them waits for the GPU
    // to finish all the work sent so far (a browser's WebGL asks its GPU process), which every frame
    // would cost as much as drawing it.
    if (++frames_ % 120 == 0) {
        // Lies outside the readErrors test, so the sweep also runs when the errors are not read.
        gpu_.Sweep();
        if (readErrors)
            if (std::string e = gl::TakeError(); !e.empty()) log::Warn("renderer: ", e, " while drawing the last frames");
    }
}

}  // namespace platform
