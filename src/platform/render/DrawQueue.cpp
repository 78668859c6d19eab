/*
 * Sorts the gathered draws so that equal keys lie side by side, copies their records out in that
 * order and describes each run of equal keys as one batch. A batch refers to its records by index,
 * and PointInstanceAttributes turns such an index into byte offsets for the GL.
 */
#include "platform/render/DrawQueue.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>

namespace platform {

void EnableInstanceAttributes(bool modelOnly) {
    for (GLuint a = 3; a <= (modelOnly ? 6u : 8u); ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

void PointInstanceAttributes(uint32_t first, bool modelOnly) {
    const auto stride = static_cast<GLsizei>(sizeof(InstanceRecord));
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceRecord);
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    // A matrix attribute takes four locations, one for each column of 16 bytes. With first 2,
    // column 1 starts at byte 2 * 96 + 16 = 208.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceRecord, model) + c * 16));
    if (modelOnly) return;
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceRecord, color)));
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceRecord, flags)));
}

bool DrawKey::operator<(const DrawKey& o) const {
    return std::tie(mesh, texture, textureScale.x, textureScale.y, doubleSided, mirrored) <
           std::tie(o.mesh, o.texture, o.textureScale.x, o.textureScale.y, o.doubleSided, o.mirrored);
}

void DrawQueue::Flush(std::vector<InstanceRecord>& records, std::vector<DrawBatch>& out) {
    order_.resize(entries_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Sorts indices rather than the larger entries. The last tie-break, the order of adding, makes
    // the result repeatable although std::sort is not stable.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const Entry &x = entries_[a], &y = entries_[b];
        if (x.key < y.key) return true;
        if (y.key < x.key) return false;
        if (x.depth != y.depth) return x.depth < y.depth;
        return a < b;
    });
    const size_t firstBatch = out.size();
    for (size_t i = 0; i < order_.size(); ++i) {
        const Entry& e = entries_[order_[i]];
        // A changed key opens a batch. Its first entry is its nearest, so that depth serves for
        // the whole batch: A at 5, B at 3 and A at 2 give batch A (first 0, count 2, depth 2) and
        // batch B (first 2, count 1, depth 3).
        if (i == 0 || !(entries_[order_[i - 1]].key == e.key)) {
            DrawBatch b;
            b.key = e.key;
            b.first = static_cast<uint32_t>(records.size());
            b.depth = e.depth;
            out.push_back(b);
        }
        records.push_back(e.record);
        ++out.back().count;
    }
    // Only batches added by this call are reordered. The records stay where they are, so each
    // batch's first index remains right.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(firstBatch), out.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.depth < b.depth; });
    entries_.clear();
}

InstanceRecord MakeInstance(const Mat4& model, const Color& color, bool lit, bool receiveShadows) {
    InstanceRecord r;
    std::memcpy(r.model, &model[0][0], sizeof r.model);
    r.color[0] = color.r;
    r.color[1] = color.g;
    r.color[2] = color.b;
    r.color[3] = color.a;
    r.flags[0] = lit ? 1.0f : 0.0f;
    r.flags[1] = receiveShadows ? 1.0f : 0.0f;
    r.flags[2] = r.flags[3] = 0;
    return r;
}

}  // namespace platform
