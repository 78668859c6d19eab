// What the interface layer hands the renderer each frame: textured, coloured triangles in
// screen pixels (bottom-left origin, y up) for screen-space canvases, and triangles in a canvas
// plane placed by a world matrix for world-space canvases. Batches draw in order (later on top):
// the screen batches beneath the labels, the world's labels kept on screen, the other screen batches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Math.h"

namespace platform {

struct UiVertex {
    Vec3 pos;    // screen pixels (z = 0), or canvas-plane units for world-space batches
    Vec2 uv;     // 0..1, v = 0 at the top row of the texture
    Color color;
};

struct UiBatch {
    std::shared_ptr<const Image> texture;  // nullptr: plain colour
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;         // triangles
};

struct UiWorldBatch {
    Mat4 model{1};  // canvas plane to world
    UiBatch batch;
    bool onTop = false;  // a label the player reads: drawn over the 3D view, after the other batches
};

struct UiDrawList {
    std::vector<UiBatch> screen;
    std::vector<UiWorldBatch> world;
    // Screen batches drawn before the world's labels on top (canvases marked beneathLabels).
    std::vector<UiBatch> beneath;

    // Empties the list for the next frame; the batches' storage is kept for the batches it makes.
    void Clear() {
        for (UiBatch& b : screen) Recycle(b);
        for (UiWorldBatch& w : world) Recycle(w.batch);
        for (UiBatch& b : beneath) Recycle(b);
        screen.clear();
        world.clear();
        beneath.clear();
    }
    // An empty batch of `texture`, in storage a cleared frame left where there is some.
    UiBatch NewBatch(std::shared_ptr<const Image> texture) {
        UiBatch b;
        if (!spare_.empty()) {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
        b.texture = std::move(texture);
        return b;
    }

private:
    void Recycle(UiBatch& b) {
        b.texture.reset();
        b.vertices.clear();
        b.indices.clear();
        spare_.push_back(std::move(b));
    }
    std::vector<UiBatch> spare_;  // emptied batches, their vectors' storage kept
};

// The interface layer registers one source; the renderer asks it for the frame's draw list.
class UiSource {
public:
    virtual ~UiSource() = default;
    virtual void BuildDrawList(UiDrawList& out, int screenWidth, int screenHeight) = 0;
};
void SetUiSource(UiSource* source);
UiSource* GetUiSource();

}  // namespace platform
