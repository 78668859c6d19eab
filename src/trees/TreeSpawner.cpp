/*
 * Refills a patch from the tree pools. A felled tree reports to ReduceTree, which drops it from
 * treeList; FrameStep lets the timer run while trees are missing, the starting ones are all felled
 * and the player is outside, then calls Spawner. Spawner places trees one by one and gives up
 * early if a pool or a spot is lacking, keeping those already placed; the timer has started over
 * by then for the next try.
 */
#include "trees/TreeSpawner.h"

#include <algorithm>

#include "flow/DataCenter.h"
#include "flow/G.h"
#include "flow/GameScene.h"
#include "flow/ObjectPoolManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "trees/Tree.h"

using namespace platform;

AXE_COMPONENT(TreeSpawner);

void TreeSpawner::OnFirstFrame() {
    SceneObject* p = FindWithTag("Player");
    player = p ? p->GetComponent<PlayerControl>() : nullptr;
    updateTime = 3;
    timer = 0;
    startTree = static_cast<int>(treeList.size());
}

void TreeSpawner::FrameStep() {
    // startTree is not raised again after regrowth, so once the first trees are gone a single
    // missing tree is enough to run the timer.
    if (!IsMissingTree() || startTree != 0 || IsPlayerInArea()) return;
    timer += Time::delta();
    if (timer > updateTime) {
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
    for (int i = 0; i < kMaxSpotDraws; ++i) {
        Vec2 d = Random::Global().InsideUnitCircle() * Radius;
        Vec3 p{c.x + d.x, 0, c.z + d.y};
        if (!isExit(p, spacing)) return p;
    }
    return std::nullopt;
}

void TreeSpawner::Spawner() {
    GameScene* scene = GameScene::instance.get();
    int kinds = static_cast<int>(G::dc().gd.trees.size());
    while (static_cast<int>(treeList.size()) < treeCount) {
        // k is drawn from the number of kinds but indexes treePoolList, so that list needs an
        // entry for each kind.
        int k = Random::Global().Range(0, kinds);
        if (!scene || k < 0 || k >= static_cast<int>(scene->treePoolList.size())) {
            log::Warn("tree spawner '", object().name(), "': no tree pool for kind ", k, "; regrowth stops");
            return;
        }
        const std::string& poolName = scene->treePoolList[static_cast<size_t>(k)];
        std::optional<Vec3> spot = GetTreePos(interval);
        if (!spot) {
            log::Warn("tree spawner '", object().name(), "': no free spot after ", kMaxSpotDraws,
                      " draws; the remaining trees wait for the next regrowth");
            return;
        }
        SceneObject* tree = ObjectPoolManager::instance().GetGameObject(poolName, *spot, Vec3(0), 0);
        if (!tree) {
            log::Warn("tree spawner '", object().name(), "': pool '", poolName, "' gave no tree; regrowth stops");
            return;
        }
        // The parent link is how the tree finds this spawner when it is felled, and poolName is
        // where it then returns.
        tree->SetParent(&object(), true);
        if (Tree* t = tree->GetComponent<Tree>()) t->poolName = poolName;
        // Listed at once, so the next draw in this loop keeps its distance from it and the loop
        // count moves on.
        treeList.emplace_back(tree);
    }
}
