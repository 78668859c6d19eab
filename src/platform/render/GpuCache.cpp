/*
 * Copies meshes and pictures into GL buffers and textures, keyed by the object's address and
 * checked on each request against a weak owner and a version number. When both still match, the GL
 * names are handed back as they are; otherwise the same names are filled again. The two vertex
 * arrays of a mesh read the same pair of buffers, so one upload serves the normal and the shadow
 * drawing. Entries stay until Sweep finds their owner expired or the cache is destroyed.
 */
#include "platform/render/GpuCache.h"

#include <algorithm>

#include "platform/render/DrawQueue.h"

namespace platform {

GpuCache::~GpuCache() {
    for (auto& [k, m] : meshes_) Release(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
}

// GL ignores the name 0, so a half-made entry may be released too. Zeroed names make a later Mesh
// call build new ones.
void GpuCache::Release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    if (m.shadowVao) glDeleteVertexArrays(1, &m.shadowVao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = m.shadowVao = 0;
    m.instancesAt[0] = m.instancesAt[1] = GpuMesh::kNowhere;
}

GLuint GpuCache::ShadowVao(GpuMesh& m) {
    // Without Mesh having run first there are no buffers to share, and the result is 0.
    if (!m.shadowVao && m.vao) {
        glGenVertexArrays(1, &m.shadowVao);
        glBindVertexArray(m.shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        // The element buffer binding is stored in the bound vertex array, so it has to follow
        // glBindVertexArray.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        EnableInstanceAttributes(true);
        glBindVertexArray(0);
        m.instancesAt[1] = GpuMesh::kNowhere;
    }
    return m.shadowVao;
}

// The mesh must not be null. A std::map does not move its entries, so the pointer stays good until
// Sweep erases the entry.
GpuMesh* GpuCache::Mesh(const std::shared_ptr<platform::Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    if (g.owner.lock() != mesh) {  // a new mesh, or a new one at the address of a gone one
        g.owner = mesh;
        // Mesh versions start at 1, so 0 forces an upload. Otherwise a new mesh at version 5 would
        // match a gone one's version 5 and be drawn in the old shape.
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
        EnableInstanceAttributes(false);
        glBindVertexArray(0);
        g.instancesAt[0] = GpuMesh::kNowhere;
    }
    if (g.version != mesh->version()) {
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& t = mesh->uvs();
        // Normals are absent after Mesh::Assign until they are recalculated. The defaults keep
        // eight floats a vertex, as the stride expects.
        const bool hasN = n.size() == v.size(), hasT = t.size() == v.size();
        staging_.clear();
        staging_.reserve(v.size() * 8);
        for (size_t i = 0; i < v.size(); ++i) {
            Vec3 nn = hasN ? n[i] : Vec3(0, 1, 0);
            Vec2 tt = hasT ? t[i] : Vec2(0);
            staging_.insert(staging_.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
        }
        // This also brings back the index buffer binding that the second upload goes to; the array
        // buffer is not part of that state and is bound separately.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(float)), staging_.data(),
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

GLuint GpuCache::Texture(const std::shared_ptr<const Image>& image, GLuint fallback) {
    if (!image || image->empty()) return fallback;
    GpuTexture& t = textures_[image.get()];
    if (t.owner.lock() != image) {
        t.owner = image;
        t.version = 0;
        t.width = t.height = 0;  // the texture holds another picture's pixels: all of this one's
    }
    if (!t.id) glGenTextures(1, &t.id);
    if (t.version != image->version()) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const int w = image->width(), h = image->height();
        const bool sameSize = t.width == w && t.height == h;
        // Only reserves the base level; the region below then covers the whole picture.
        if (!sameSize) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Only what changed since this copy was made (a few glyphs added to a font's atlas), in
        // bands of rows of at most 16384 texels so that a picture of one byte a pixel is never
        // made RGBA8 whole; a new size, all of it.
        const Image::Region r = sameSize ? image->ChangedSince(t.version) : Image::Region{0, 0, w, h};
        texelsUploaded_ += gl::TexSubImage(*image, r, r.x, r.y, texels_);
        // The smaller levels are derived from the base level, so even a few changed texels make
        // them stale.
        if (!r.empty()) glGenerateMipmap(GL_TEXTURE_2D);
        t.width = w;
        t.height = h;
        // Set after the upload, because ChangedSince needs the version this copy held before.
        t.version = image->version();
    }
    return t.id;
}

void GpuCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            // The entry holds bare GL names and has no destructor, so they are deleted before it
            // is erased.
            Release(it->second);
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

}  // namespace platform
