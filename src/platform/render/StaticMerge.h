// The level's still geometry (the ground, the hill, rocks, tufts: renderers marked "static") merged
// into one world-space mesh per material, drawn in one call each, and into one mesh of all its
// shadow casters for the shadow map. The merge is kept from frame to frame and made again only when
// the set of still renderers changes (one enabled or disabled, another material, mesh or place).
// A still renderer that is moved all the same is therefore drawn where it is, one merge later.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

class MeshRenderer;

class StaticMerge {
public:
    struct Part {
        std::shared_ptr<Mesh> mesh;  // world space
        const Material* material = nullptr;
        bool receiveShadows = true;
        Vec3 lo{0}, hi{0};  // world bounds
    };

    // Before the frame's still renderers are added.
    void Begin() { now_.clear(); }
    // One still, opaque renderer drawn with `model` (mesh space to world).
    void Add(const MeshRenderer* renderer, const Material* material, const std::shared_ptr<Mesh>& mesh, const Mat4& model,
             bool castShadows, bool receiveShadows);
    // After the last Add: merges again when the set differs from the last frame's. True when it did.
    bool End();

    // By material, the smallest first: a surface lying on a bigger one is drawn before it, so that
    // the bigger one's hidden fragments fail the depth test instead of being shaded.
    const std::vector<Part>& parts() const { return parts_; }
    // Every shadow casting still surface in one mesh (nullptr when there is none).
    const std::shared_ptr<Mesh>& casters() const { return casters_; }
    // World bounds of everything merged; false when nothing is.
    bool Bounds(Vec3& lo, Vec3& hi) const;

private:
    struct Member {
        const MeshRenderer* renderer;
        const Material* material;
        std::shared_ptr<Mesh> mesh;
        uint32_t version;
        Mat4 model;
        bool cast, receive;
        bool Same(const Member& o) const {
            return renderer == o.renderer && material == o.material && mesh == o.mesh && version == o.version &&
                   model == o.model && cast == o.cast && receive == o.receive;
        }
    };
    void Merge();

    std::vector<Member> now_, merged_;
    std::vector<Part> parts_;
    std::shared_ptr<Mesh> casters_;
};

}  // namespace platform
