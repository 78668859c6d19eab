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
#include "platform/render/Shaders.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

const Mat4 kFlipZ = glm::scale(Mat4(1), Vec3(1, 1, -1));
const Material& DefaultMaterial() {
    static const Material m("Default", Color(0.8f, 0.8f, 0.8f, 1));
    return m;
}
const Color kNoCameraSky{0.56f, 0.80f, 0.95f, 1};

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Vec4 row[4];
        for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        planes[0] = row[3] + row[0];
        planes[1] = row[3] - row[0];
        planes[2] = row[3] + row[1];
        planes[3] = row[3] - row[1];
        planes[4] = row[3] + row[2];
        planes[5] = row[3] - row[2];
        for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
    }
    bool Sees(Vec3 c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// Uniform locations, looked up once per program.
struct SurfaceUniforms {
    GLint model, normalMatrix, viewProj, shadowMatrix, normalOffset, color, texture, textureScale, lit, toLight,
        lightColor, sky, ground, shadows, shadowStrength, shadowMap, shadowTexel, cameraPos, fogColor, fog;
} su;
struct DepthUniforms {
    GLint model, viewProj;
} du;
struct UiUniforms {
    GLint mvp, texture;
} uu;

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (!ready_) return;
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &samplerRepeat_);
    glDeleteSamplers(1, &samplerClamp_);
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
    if (!surface_.Finish("surface", error) || !depth_.Finish("depth", error) || !ui_.Finish("interface", error)) return false;

    const gl::Program& s = surface_;
    su = {s.Uniform("uModel"),        s.Uniform("uNormalMatrix"), s.Uniform("uViewProj"),    s.Uniform("uShadowMatrix"),
          s.Uniform("uNormalOffset"), s.Uniform("uColor"),        s.Uniform("uTexture"),     s.Uniform("uTextureScale"),
          s.Uniform("uLit"),          s.Uniform("uToLight"),      s.Uniform("uLightColor"),  s.Uniform("uSkyAmbient"),
          s.Uniform("uGroundAmbient"), s.Uniform("uShadows"),     s.Uniform("uShadowStrength"), s.Uniform("uShadowMap"),
          s.Uniform("uShadowTexel"),  s.Uniform("uCameraPos"),    s.Uniform("uFogColor"),    s.Uniform("uFog")};
    du = {depth_.Uniform("uModel"), depth_.Uniform("uViewProj")};
    uu = {ui_.Uniform("uMvp"), ui_.Uniform("uTexture")};

    // A white texel stands in for "no picture" so that one shader path serves both.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenSamplers(1, &samplerRepeat_);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(samplerRepeat_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &samplerClamp_);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(samplerClamp_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    shadowMapSize = std::clamp(shadowMapSize, 256, 4096);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        error = "the GL cannot make the shadow map (" + gl::TakeError() + ")";
        return false;
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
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
    ready_ = true;
    return true;
}

Renderer::GpuMesh* Renderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    if (g.owner.lock() != mesh) {  // a new mesh, or a new one at the address of a gone one
        g.owner = mesh;
        g.version = 0;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
    }
    if (g.version != mesh->version()) {
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& t = mesh->uvs();
        const bool hasN = n.size() == v.size(), hasT = t.size() == v.size();
        std::vector<float> data;
        data.reserve(v.size() * 8);
        for (size_t i = 0; i < v.size(); ++i) {
            Vec3 nn = hasN ? n[i] : Vec3(0, 1, 0);
            Vec2 tt = hasT ? t[i] : Vec2(0);
            data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_DYNAMIC_DRAW);
        const auto& idx = mesh->triangles();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_DYNAMIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(idx.size());
        g.version = mesh->version();
    }
    return &g;
}

GLuint Renderer::TextureFor(const std::shared_ptr<const Image>& image) {
    if (!image || image->empty()) return white_;
    GpuTexture& t = textures_[image.get()];
    if (t.owner.lock() != image) {
        t.owner = image;
        t.version = 0;
    }
    if (!t.id) glGenTextures(1, &t.id);
    if (t.version != image->version()) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (t.width == image->width() && t.height == image->height())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width(), image->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            image->pixels().data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        t.width = image->width();
        t.height = image->height();
        t.version = image->version();
    }
    return t.id;
}

void Renderer::SweepCaches() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Collect(std::vector<Item>& items) {
    for (MeshRenderer* r : MeshRenderer::All()) {
        if (!r->isActiveAndEnabled()) continue;
        MeshFilter* f = r->filter();
        if (!f) continue;
        std::shared_ptr<Mesh> mesh = f->mesh();
        if (!mesh || mesh->triangleCount() == 0) continue;
        Item it;
        it.renderer = r;
        it.material = r->sharedMaterial ? r->sharedMaterial.get() : &DefaultMaterial();
        it.model = r->object().localToWorld();
        Mat3 m3(it.model);
        float det = glm::determinant(m3);
        if (!std::isfinite(det) || std::abs(det) < 1e-12f) continue;  // scaled to nothing: invisible
        it.normalMatrix = glm::transpose(glm::inverse(m3));
        it.mirrored = det < 0;
        Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        it.center = Vec3(it.model * Vec4((lo + hi) * 0.5f, 1));
        float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
        it.radius = glm::length(hi - lo) * 0.5f * scale;
        it.mesh = Upload(mesh);
        items.push_back(it);
    }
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
    if (travel == Vec3(0)) travel = Vec3(0, -1, 0);
    sun.toLight = -travel;
    sun.color = Rgb(light->color) * std::clamp(light->intensity, 0.0f, 8.0f);
    sun.sky = Rgb(light->ambientColor);
    // Light bounced off the ground: darker and a little warmer than the sky's.
    sun.ground = sun.sky * Vec3(0.72f, 0.66f, 0.58f);
    sun.strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    sun.shadows = light->shadows && camera && sun.strength > 0 && light->intensity > 0;
    if (!sun.shadows) return sun;

    // The shadow map covers a sphere around the part of the camera's view within the shadow
    // distance. A sphere keeps its size as the camera turns, and snapping its centre to whole
    // texels keeps shadow edges from crawling as the camera moves.
    const SceneObject& co = camera->object();
    Vec3 pos = co.position(), fwd = co.forward(), right = co.right(), up = co.up();
    float n = std::max(camera->nearClipPlane, 0.01f);
    float f = std::clamp(light->shadowDistance, n + 0.1f, std::max(camera->farClipPlane, n + 0.1f));
    float tanHalf = std::tan(std::clamp(camera->fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    Vec3 corners[8];
    int k = 0;
    for (float d : {n, f}) {
        float hh = d * tanHalf, hw = hh * aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) corners[k++] = pos + fwd * d + right * (hw * sx) + up * (hh * sy);
    }
    Vec3 center(0);
    for (Vec3 c : corners) center += c / 8.0f;
    float radius = 0;
    for (Vec3 c : corners) radius = std::max(radius, glm::length(c - center));
    radius = std::ceil(radius * 4.0f) / 4.0f;

    Mat4 lightView = kFlipZ * glm::mat4_cast(glm::conjugate(light->object().rotation()));
    Vec3 cl = Vec3(lightView * Vec4(center, 1));
    sun.texel = 2 * radius / shadowMapSize;
    cl.x = std::floor(cl.x / sun.texel) * sun.texel;
    cl.y = std::floor(cl.y / sun.texel) * sun.texel;
    // Casters up to 80 m towards the sun from the covered sphere still throw their shadow into it.
    Mat4 proj = glm::ortho(cl.x - radius, cl.x + radius, cl.y - radius, cl.y + radius, -cl.z - radius - 80.0f,
                           -cl.z + radius);
    Mat4 lightViewProj = proj * lightView;
    Mat4 toTexture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    sun.lightViewProj = lightViewProj;
    sun.shadowMatrix = toTexture * lightViewProj;
    return sun;
}

void Renderer::DrawShadowMap(const std::vector<Item>& items, const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(du.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    Frustum fr(lightViewProj);
    for (const Item& it : items) {
        if (!it.renderer->castShadows || it.material->transparent) continue;
        if (!fr.Sees(it.center, it.radius)) continue;
        glUniformMatrix4fv(du.model, 1, GL_FALSE, glm::value_ptr(it.model));
        glBindVertexArray(it.mesh->vao);
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void Renderer::DrawItem(const Item& it) {
    const Material& m = *it.material;
    glUniformMatrix4fv(su.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(su.normalMatrix, 1, GL_FALSE, glm::value_ptr(it.normalMatrix));
    glUniform4f(su.color, m.color.r, m.color.g, m.color.b, m.transparent ? m.color.a : 1.0f);
    glUniform2f(su.textureScale, m.textureScale.x, m.textureScale.y);
    glUniform1i(su.lit, m.lit ? 1 : 0);
    glUniform1i(su.shadows, it.renderer->receiveShadows && m.lit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.texture));
    glBindSampler(0, samplerRepeat_);
    // Fronts run clockwise in our left-handed world; a mirrored object (negative scale) turns its
    // triangles' winding round. Double-sided surfaces need the winding too: the shader turns the
    // normal of a back face towards the viewer.
    glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

void Renderer::DrawUiBatch(const UiBatch& b, const Mat4& mvp) {
    if (b.vertices.empty() || b.indices.empty()) return;
    const size_t n = b.vertices.size();
    if (std::any_of(b.indices.begin(), b.indices.end(), [n](uint32_t i) { return i >= n; })) {
        log::Warn("an interface batch names a vertex it does not have; it is not drawn");
        return;
    }
    glUniformMatrix4fv(uu.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glBindSampler(0, samplerClamp_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(UiVertex)), b.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint32_t)),
                 b.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size() - b.indices.size() % 3), GL_UNSIGNED_INT,
                   nullptr);
    ++stats_.uiBatches;
}

void Renderer::Render(GLuint framebuffer, int width, int height) {
    stats_ = {};
    if (!ready_ || width < 1 || height < 1) return;
    const float aspect = static_cast<float>(width) / height;

    uiList_.Clear();
    if (UiSource* ui = GetUiSource()) ui->BuildDrawList(uiList_, width, height);

    Camera* camera = Camera::main();
    if (!camera && !Camera::allCameras().empty()) camera = Camera::allCameras().front();
    stats_.camera = camera != nullptr;

    std::vector<Item> items;
    if (camera) Collect(items);
    Sun sun = SetUpSun(camera, aspect);
    if (sun.shadows && !items.empty()) {
        DrawShadowMap(items, sun.lightViewProj);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    Color sky = camera ? camera->clearColor : kNoCameraSky;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Mat4 viewProj(1);
    if (camera) {
        viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        const Vec3 camPos = camera->object().position(), camFwd = camera->object().forward();
        Frustum fr(viewProj);
        std::vector<const Item*> opaque, transparent;
        for (Item& it : items) {
            if (!fr.Sees(it.center, it.radius)) {
                ++stats_.culled;
                continue;
            }
            it.depth = glm::dot(it.center - camPos, camFwd);
            (it.material->transparent ? transparent : opaque).push_back(&it);
        }
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Item* a, const Item* b) { return a->depth > b->depth; });

        glUseProgram(surface_.id());
        glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, glm::value_ptr(sun.shadowMatrix));
        glUniform1f(su.normalOffset, sun.shadows ? sun.texel * 1.5f : 0.0f);
        glUniform3fv(su.toLight, 1, glm::value_ptr(sun.toLight));
        glUniform3fv(su.lightColor, 1, glm::value_ptr(sun.color));
        glUniform3fv(su.sky, 1, glm::value_ptr(sun.sky));
        glUniform3fv(su.ground, 1, glm::value_ptr(sun.ground));
        glUniform1f(su.shadowStrength, sun.shadows ? sun.strength : 0.0f);
        glUniform2f(su.shadowTexel, 1.0f / shadowMapSize, 1.0f / shadowMapSize);
        glUniform3fv(su.cameraPos, 1, glm::value_ptr(camPos));
        glUniform3f(su.fogColor, sky.r, sky.g, sky.b);
        glUniform3f(su.fog, camera->fog ? 1.0f : 0.0f, camera->fogStart, camera->fogEnd);
        glUniform1i(su.texture, 0);
        glUniform1i(su.shadowMap, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glBindSampler(1, 0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        for (const Item* it : opaque) {
            DrawItem(*it);
            ++stats_.opaque;
        }
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item* it : transparent) {
            DrawItem(*it);
            ++stats_.transparent;
        }

        if (!uiList_.world.empty()) {
            glUseProgram(ui_.id());
            glUniform1i(uu.texture, 0);
            glDisable(GL_CULL_FACE);
            for (const UiWorldBatch& wb : uiList_.world)
                if (!wb.onTop) DrawUiBatch(wb.batch, viewProj * wb.model);
            // Labels are read, not seen in depth: nothing in the scene hides them.
            glDisable(GL_DEPTH_TEST);
            for (const UiWorldBatch& wb : uiList_.world)
                if (wb.onTop) DrawUiBatch(wb.batch, viewProj * wb.model);
            glEnable(GL_DEPTH_TEST);
        }
        glDepthMask(GL_TRUE);
    }

    // The screen-space interface, in pixels from the bottom-left.
    if (!uiList_.screen.empty()) {
        glUseProgram(ui_.id());
        glUniform1i(uu.texture, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
        for (const UiBatch& b : uiList_.screen) DrawUiBatch(b, ortho);
    }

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
        SweepCaches();
        if (std::string e = gl::TakeError(); !e.empty()) log::Warn("renderer: ", e, " while drawing the last frames");
    }
}

}  // namespace platform
