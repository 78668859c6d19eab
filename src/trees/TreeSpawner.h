// Keeps a patch of forest supplied: once as many trees have been felled as the patch had at the
// start, and the lumberjack has stayed out of the patch for a while, every missing tree grows back
// at a random free spot of the patch, of a random kind. The patch's trees are its children.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "state/G.h"

class Woodcutter;

class TreeSpawner : public platform::Behaviour {
public:
    // Draws of a spot per tree before that tree waits for the next regrowth.
    static constexpr int kMaxSpotDraws = 100;

    // The widest patch the data may give (a level is a few dozen metres across). A count outside
    // 0 .. G::MAX_TREES falls back to kFallbackTreeCount, as most of the game's patches hold (one
    // that grows none back could leave a level that asks for their wood unwinnable), a radius
    // outside 0 .. kMaxRadius to 1 m.
    static constexpr float kMaxRadius = 10;
    static constexpr int kFallbackTreeCount = 3;

    int treeCount = 0;     // trees the patch should hold, 0 .. G::MAX_TREES
    float interval = 0;    // least ground distance between two trees of the patch, metres
    float Radius = 1;      // spawn area radius around the spawner, and the lumberjack's keep-out distance, 0 .. kMaxRadius metres
    float updateTime = 3;  // seconds of waiting before a regrowth
    float timer = 0;       // seconds waited so far (kept while a condition fails)
    std::vector<platform::Ref<platform::SceneObject>> treeList;  // the patch's standing trees
    platform::Ref<Woodcutter> player;  // the lumberjack, who keeps the patch from growing while he is in it
    int startTree = 0;  // starting trees not yet felled

    static void Declare(platform::Fields<TreeSpawner>& f) {
        f.Field("treeCount", &TreeSpawner::treeCount)
            .Within(0, G::MAX_TREES, kFallbackTreeCount)
            .Field("interval", &TreeSpawner::interval)
            .Field("Radius", &TreeSpawner::Radius)
            .Within(0.0f, kMaxRadius, 1.0f)
            .Field("treeList", &TreeSpawner::treeList);
    }

    void OnFirstFrame() override;
    void FrameStep() override;

    // A tree of this patch has been felled (once per felling, by the tree).
    void ReduceTree(platform::SceneObject* tree);

    bool IsMissingTree() const { return static_cast<int>(treeList.size()) != treeCount; }
    bool IsPlayerInArea() const;
    // True when a listed tree stands closer than `interval` to `pos` on the ground.
    bool isExit(platform::Vec3 pos, float interval) const;
    // A free spot at height 0 inside the area, or none after kMaxSpotDraws draws.
    std::optional<platform::Vec3> GetTreePos(float interval) const;
    // Grows the missing trees.
    void Spawner();
};
