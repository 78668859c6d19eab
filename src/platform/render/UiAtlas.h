// One texture for the interface's pictures: the sprites and the font atlases of a frame's draw list
// are packed side by side into it, so that the whole interface draws in as few calls as its blending
// allows instead of one call per change of picture. Each picture keeps a border of its own edge
// pixels around it (as clamping to the edge would give), wide enough for the mipmaps that sprites
// shrunk on a small screen read; a picture as wide as the atlas lies against its sides, where the
// atlas's own clamping does the same. Pictures too big for it are drawn from textures of their own.
// Needs the renderer's GL context current.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Math.h"
#include "platform/render/Gl.h"
#include "platform/render/UiDraw.h"

namespace platform {

class UiAtlas {
public:
    static constexpr int kWidth = 2048;      // texels
    static constexpr int kMaxHeight = 2048;  // texels; the atlas starts at 256 and doubles as needed
    static constexpr int kBorder = 8;        // texels of edge copies around each picture

    UiAtlas() = default;
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // Makes room for every picture the list draws (and a white patch for plain colours) and copies
    // in those that are new or have changed since.
    void Prepare(const UiDrawList& list);
    // Where `image` (nullptr: plain colour) lies: atlas coordinates = rect.xy + uv * rect.zw. False
    // when it is not in the atlas.
    bool Find(const Image* image, Vec4& rect) const;
    GLuint texture() const { return texture_; }
    int height() const { return height_; }
    // Texels sent to the GL since the atlas was made, borders included.
    uint64_t texelsUploaded() const { return texelsUploaded_; }

private:
    struct Slot {
        std::weak_ptr<const Image> owner;
        uint32_t version = 0;
        int x = 0, y = 0, w = 0, h = 0;  // the picture's own texels, without the border
        int left = 0, right = 0;         // border texels at its sides (fewer against the atlas's)
        bool used = false;               // in this frame's list
    };
    bool Place(Slot& slot);
    // Copies `changed` of the picture (its own pixel coordinates) into its slot.
    void Upload(const Image& image, const Slot& slot, Image::Region changed);
    void Repack(const UiDrawList& list);
    void Want(const std::shared_ptr<const Image>& image, bool& changed, bool& full);

    GLuint texture_ = 0;
    int height_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    Vec4 white_{0};
    std::map<const Image*, Slot> slots_;
    std::vector<uint8_t> staging_;
    uint64_t texelsUploaded_ = 0;
};

}  // namespace platform
