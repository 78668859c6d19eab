// The frame's draw calls before they go to the GL. Every renderer becomes one instance record (its
// matrix, colour and flags) in one buffer for the frame, and renderers that draw the same mesh the
// same way (one picture, one side culled or none, mirrored or not) become one instanced draw of
// consecutive records: a forest of trees of one kind is a handful of calls, whatever their colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuCache.h"

namespace platform {

// One instance as the shaders read it (attributes 3 to 8): 96 bytes.
struct InstanceRecord {
    float model[16];  // object to world, column by column
    float color[4];   // linear 0..1, alpha used by see-through materials only
    float flags[4];   // lit (0 or 1), takes shadows (0 or 1), two unused
};
static_assert(sizeof(InstanceRecord) == 96, "the instance attributes' offsets assume 96 bytes");

// Turns on attributes 3 to 8 of the bound vertex array (3 to 6, the model matrix, when
// `modelOnly`) as read once per instance.
void EnableInstanceAttributes(bool modelOnly);
// Points those attributes at the records from `first` on in the buffer bound as GL_ARRAY_BUFFER.
void PointInstanceAttributes(uint32_t first, bool modelOnly);

// What makes two draws one: the same mesh drawn with the same picture and the same faces.
struct DrawKey {
    GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    Vec2 textureScale{1, 1};
    bool doubleSided = false;
    bool mirrored = false;  // a negative scale turns the winding round
    bool operator==(const DrawKey&) const = default;
    bool operator<(const DrawKey& o) const;
};

struct DrawBatch {
    DrawKey key;
    uint32_t first = 0;  // the first record
    uint32_t count = 0;  // instances
    float depth = 0;     // of the nearest instance in front of the camera, metres
};

// Gathers draws into instanced batches.
class DrawQueue {
public:
    void Clear() { entries_.clear(); }
    // One instance; `depth` orders the instances front to back within their batch and the batches
    // by their nearest instance.
    void Add(const DrawKey& key, const InstanceRecord& record, float depth) { entries_.push_back({key, depth, record}); }
    // Appends the gathered records to `records` grouped by key, each group front to back, and the
    // batches to `out` nearest first. The queue is left empty.
    void Flush(std::vector<InstanceRecord>& records, std::vector<DrawBatch>& out);

private:
    struct Entry {
        DrawKey key;
        float depth;
        InstanceRecord record;
    };
    std::vector<Entry> entries_;
    std::vector<uint32_t> order_;
};

// The record of an object drawn with `model`, a colour and its flags.
InstanceRecord MakeInstance(const Mat4& model, const Color& color, bool lit, bool receiveShadows);

}  // namespace platform
