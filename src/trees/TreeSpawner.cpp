/*
 * Refills a patch by way of treeList, which is both the count of standing trees and the set of
 * obstacles for new spots. Felled trees report through ReduceTree; when startTree has reached 0
 * and the wait is over, Spawner draws spots and adds pooled trees to the list. startTree is not
 * raised again afterwards, so the first regrowth waits for as many fellings as there were starting
 * trees, a later one just for a single missing tree.
 */
#include "trees/TreeSpawner.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"
#include "trees/Tree.h"
#include "trees/Woodcutter.h"

using namespace platform;

AXE_COMPONENT(TreeSpawner);

void TreeSpawner::OnFirstFrame() {
    SceneObject* p = FindWithTag("Player");
    player = p ? p->GetComponent<Woodcutter>() : nullptr;
    updateTime = 3;
    timer = 0;
    startTree = static_cast<int>(treeList.size());
}

void TreeSpawner::FrameStep() {
    if (!IsMissingTree() || startTree != 0 || IsPlayerInArea()) return;
    timer += Time::delta();
    if (timer > updateTime) {
        // Reset before growing, so a regrowth that breaks off waits the full time again before the
        // next try.
        timer = 0;
        Spawner();
    }
}

void TreeSpawner::ReduceTree(SceneObject* tree) {
    auto it = std::find_if(treeList.begin(), treeList.end(), [tree](const Ref<SceneObject>& r) { return r.get() == tree; });
    if (it != treeList.end()) treeList.erase(it);
    if (startTree > 0) startTree -= 1;
}

bool TreeSpawner::IsPlayerInArea() const {
    // Without a lumberjack nobody holds the regrowth back.
    if (!player) return false;
    Vec2 p = player->GetPositionXZ();
    Vec3 c = object().position();
    return glm::length(p - Vec2(c.x, c.z)) < Radius;
}

bool TreeSpawner::isExit(Vec3 pos, float spacing) const {
    for (const auto& t : treeList) {
        if (!t) continue;
        if (math::DistanceXZ(t->position(), pos) < spacing) return true;
    }
    return false;
}

std::optional<Vec3> TreeSpawner::GetTreePos(float spacing) const {
    Vec3 c = object().position();
    // The cap ends the search when the patch is too full for the spacing, where drawing until
    // success would not return.
    for (int i = 0; i < kMaxSpotDraws; ++i) {
        Vec2 d = Random::Global().InsideUnitCircle() * Radius;
        Vec3 p{c.x + d.x, c.y, c.z + d.y};  // on the spawner's own ground: a plateau's trees grow up there
        if (!isExit(p, spacing)) return p;
    }
    return std::nullopt;
}

void TreeSpawner::Spawner() {
    const std::vector<TreeConfig>& kinds = G::dc().gd.trees;
    ObjectPoolManager& pools = ObjectPoolManager::instance();
    // Each pass either adds a tree or returns, so the loop ends; trees grown before a failure
    // stay.
    while (static_cast<int>(treeList.size()) < treeCount) {
        int k = Random::Global().Range(0, static_cast<int>(kinds.size()));
        // The level's set-up made one pool per kind of the game data.
        const std::string poolName =
            k >= 0 && k < static_cast<int>(kinds.size()) ? G::TreePoolName(kinds[static_cast<size_t>(k)].nameStr) : "";
        if (poolName.empty() || !pools.Find(poolName)) {
            log::Warn("tree spawner '", object().name(), "': no tree pool for kind ", k, "; regrowth stops");
            return;
        }
        std::optional<Vec3> spot = GetTreePos(interval);
        if (!spot) {
            log::Warn("tree spawner '", object().name(), "': no free spot after ", kMaxSpotDraws,
                      " draws; the remaining trees wait for the next regrowth");
            return;
        }
        SceneObject* tree = pools.GetGameObject(poolName, *spot, Vec3(0), 0);
        if (!tree) {
            log::Warn("tree spawner '", object().name(), "': pool '", poolName, "' gave no tree; regrowth stops");
            return;
        }
        // The parent link is how Tree::DestroyTree finds this spawner, and poolName is how the
        // tree gets back to its pool. Listing the tree at once makes the next draw keep its
        // distance from it.
        tree->SetParent(&object(), true);
        if (Tree* t = tree->GetComponent<Tree>()) t->poolName = poolName;
        treeList.emplace_back(tree);
    }
}
