/*
 * Prepares the pools that trees and wood pieces come from and builds the level that uses them.
 * Enabling the object loads the game data if needed and sets up the pools; CreateScene then finds
 * a usable layout, fills the wood pools and corrects a wood need that could not be met. GameStart
 * passes the start on to the level made last. The level reference is shared by all these steps and
 * is null after a failed CreateScene.
 */
#include "level/GameScene.h"

#include <algorithm>
#include <set>

#include "level/LevelControl.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"
#include "platform/scene/World.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"
#include "targets/Ladder.h"
#include "trees/Tree.h"
#include "trees/TreeSpawner.h"

using namespace platform;

AXE_COMPONENT(GameScene);

void GameScene::Declare(Fields<GameScene>& f) {
    f.Field("navScanner", &GameScene::navScanner).Method("UpdateNavGraph", &GameScene::UpdateNavGraph).Method("GameStart", &GameScene::GameStart);
}

void GameScene::OnCreate() {
    // The first scene holder keeps the place; a later one does not replace it while it is set.
    if (!instance) instance = this;
}

void GameScene::OnEnable() { InitObjPool(); }

void GameScene::InitObjPool() {
    // Enabling again rebuilds the list, so the names must not pile up.
    treePoolList.clear();
    if (!G::dc().hasGameData) G::dc().Load();
    ObjectPoolManager& pools = ObjectPoolManager::instance();
    for (const TreeConfig& k : G::dc().gd.trees) {
        std::string treePoolName = G::TreePoolName(k.nameStr);
        if (TreePool* tp = pools.CreateObjectPool<TreePool>(treePoolName)) {
            tp->Init(treePoolName, &object());
            tp->SetPrefab(Resources::Load<Template>("Items/" + k.nameStr));
        } else {
            log::Error("pool '", treePoolName, "' exists with another kind; trees of kind ", k.nameStr, " cannot grow");
        }
        // Added even when the pool could not be made, so that index i still means tree kind i.
        treePoolList.push_back(treePoolName);
        std::string woodPoolName = G::WoodPoolName(k.nameStr);
        if (WoodPool* wp = pools.CreateObjectPool<WoodPool>(woodPoolName)) {
            wp->SetPrefab(Resources::Load<Template>("Items/" + k.nameStr + "Wood"));
            wp->ResetMaxCount(10);
        } else {
            log::Error("pool '", woodPoolName, "' exists with another kind; wood of kind ", k.nameStr, " cannot be thrown");
        }
    }
}

std::string GameScene::LayoutPath(int value) { return "Level/Level" + std::to_string(value); }

int GameScene::CreateScene(int value, int layouts) {
    // Each broken layout is said once a run; the levels that play it show the next one instead.
    static std::set<std::string> broken;
    const int tries = layouts > 0 ? layouts : 1;
    for (int i = 0; i < tries; ++i) {
        // Wraps the number into 1 .. layouts: with 5 layouts, 7 gives 6 % 5 + 1 = 2, and 0 gives
        // 5. The second modulo is needed because % keeps the sign of a negative left side. Without
        // a layout count the value is used as it is and tried once.
        const int v = layouts > 0 ? ((value - 1 + i) % layouts + layouts) % layouts + 1 : value;
        const std::string path = LayoutPath(v);
        // The set lasts as long as the program, so a layout that failed once is not loaded again
        // in this run.
        if (broken.count(path)) continue;
        auto tpl = Resources::Load<Template>(path);
        SceneObject* root = tpl ? tpl->Instantiate(&object()) : nullptr;
        LevelControl* control = root ? root->GetComponent<LevelControl>() : nullptr;
        if (!control) {
            auto file = Resources::Resolve(path, ".json");
            log::Error("level layout ", file ? file->string() : path,
                       !tpl ? " cannot be read" : !root ? " cannot be made" : " has no LevelControl on its root",
                       layouts > 1 ? "; the next layout that can be read is played in its place" : "");
            // A root without a LevelControl was already placed under this object; it must go
            // before the next layout is tried.
            if (root) platform::Destroy(root);
            broken.insert(path);
            continue;
        }
        // Set before the need is checked, because SureWood reaches the trees and the ladder
        // through it.
        level = control;
        // The pieces that felling throws are made now rather than in play.
        for (const TreeConfig& k : G::dc().gd.trees)
            if (ObjectPool* wp = ObjectPoolManager::instance().Find(G::WoodPoolName(k.nameStr))) wp->Prewarm(wp->maxCount);
        if (level->needWood <= 0) {
            // A ship that needs no wood is never handed any, so it is never complete: the level would not end.
            auto file = Resources::Resolve(path, ".json");
            log::Error("level layout ", file ? file->string() : path, " asks for ", level->needWood,
                       " wood, so it could never be won; it asks for ", LevelControl::kDefaultNeedWood, " instead");
            level->SetNeedWood(LevelControl::kDefaultNeedWood);
        }
        // Runs after the default has been put in, so that the default is checked too: a need of 0
        // becomes 10, then 6 if the trees are sure to give only 6.
        if (const int need = WinnableNeed(level->needWood); need != level->needWood) level->SetNeedWood(need);
        return v;
    }
    level = nullptr;
    return 0;
}

// Counts one piece for each trunk entry of the trees: three trees of 4 entries and a ladder that
// needs 5 give 12 - 5 = 7. The result can be zero or negative when the ladder takes all there is.
std::optional<long long> GameScene::SureWood() const {
    if (!level) return std::nullopt;
    if (level->object().GetComponentInChildren<TreeSpawner>()) return std::nullopt;
    const std::vector<Tree*> trees = level->object().GetComponentsInChildren<Tree>();
    if (trees.empty()) return std::nullopt;  // a layout without trees is built in code: nothing to go by
    long long blows = 0;
    for (const Tree* t : trees) blows += static_cast<long long>(t->trunkList.size());
    // A negative ladder need counts as 0, or it would raise the bound.
    if (level->ladder) blows -= std::max(0, level->ladder->needWood);
    return blows;
}

int GameScene::WinnableNeed(int need) const {
    const std::optional<long long> sure = SureWood();
    if (!sure || need <= *sure) return need;
    // The cast cannot overflow, since the sure amount is below `need` here. The floor of 1 keeps a
    // bound of 0 or less from producing a need that never completes. `need` is expected to be
    // positive, as CreateScene ensures.
    const int lowered = static_cast<int>(std::max(1LL, *sure));
    log::Warn("level layout '", level->object().name(), "' asks for ", need, " wood, more than its trees are sure to give (",
              *sure, "), so it could never be won for sure; it asks for ", lowered, " instead");
    return lowered;
}

void GameScene::UpdateNavGraph() {
    if (!navScanner) return;
    ComponentRegistry::CallOnObject(*navScanner, "Scan");
}

void GameScene::GameStart() {
    if (level) level->GameStart();
}
