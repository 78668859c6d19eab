/*
 * Copies the state of the running game into a GameView, so that its reader works on plain values
 * instead of game components. Read first empties what the last frame left and stops there if there
 * is no controller or world. Otherwise it goes through the result screen, the lumberjack, the
 * build targets, the trees, the wood, the traps, the nets and the beasts, with the small helpers
 * above it turning component flags into the view's values. The view's lists are refilled rather
 * than replaced, which saves allocations from frame to frame.
 */
#include "flow/GameView.h"

#include <algorithm>

#include "beasts/BeastBase.h"
#include "beasts/FieldOfView.h"
#include "beasts/NetBlock.h"
#include "beasts/TrapNet.h"
#include "flow/GameManager.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "trees/Tree.h"
#include "trees/Wood.h"
#include "ui/EndingUI.h"
#include "ui/ResultUI.h"

using namespace platform;

namespace {

// The first box trigger of the object.
std::optional<ColliderGeometry> TriggerOf(const SceneObject& o) {
    for (const auto& comp : o.components())
        if (const Collider* c = As<Collider>(comp.get()); c && c->isTrigger() && c->kind() == ShapeKind::Box)
            return c->worldGeometry();
    return std::nullopt;
}

// Null gives an empty target, so a failed component search can be passed straight in. The foot
// stays unset here; Read fills it for the ladder.
std::optional<GameView::Target> TargetOf(const BuildTarget* t) {
    if (!t) return std::nullopt;
    GameView::Target v;
    v.object = &t->object();
    v.position = t->object().position();
    // A finished target lacks nothing whatever its counts say, and a surplus is held at zero: 12
    // pieces for a need of 10 gives 0, not -2.
    v.left = t->isOver ? 0 : std::max(0, t->needWood - t->currentWood);
    v.complete = t->isOver;
    v.trigger = TriggerOf(t->object());
    return v;
}

// A trap that holds a beast or is still growing back catches nothing.
bool TrapReady(const TrapNet& t) {
    SphereCollider* s = t.sphere.get();
    // Growing back is read from the scale: a net at 0.5 is not ready, while the 0.99 threshold
    // spares an exact float comparison with 1. An active captureNetwork means that a beast is
    // held.
    return t.object().activeInHierarchy() && s && s->enabled() && t.object().localScale().x > 0.99f &&
           !(t.captureNetwork && t.captureNetwork->activeSelf());
}

// Several flags can be set at once, so the order of the tests decides: a beast with both isInTrap
// and isFind set reads as Held, not Chase.
GameView::Mode ModeOf(const BeastBase& b) {
    if (b.isOver) return GameView::Mode::Done;
    if (b.isInTrap) return GameView::Mode::Held;
    if (b.isFind) return GameView::Mode::Chase;
    if (b.isSense) return GameView::Mode::Alert;
    return GameView::Mode::Patrol;
}

}  // namespace

void GameView::Read(GameView& view) {
    GameManager* gm = GameManager::instance.get();
    view.running = gm != nullptr && World::HasCurrent();
    view.resultShown = false;
    view.resultButton.reset();
    view.lumberjack.reset();
    view.ship.reset();
    view.ladder.reset();
    view.trees.clear();
    view.pieces.clear();
    view.traps.clear();
    view.blocks.clear();
    if (!view.running) {
        // The beasts are cleared just on this path. When the game runs, their entries are reused
        // below along with the storage of their patrol lists.
        view.beasts.clear();
        return;
    }
    World& w = World::Current();
    view.phase = gm->gp;

    if (ResultUI* result = gm->resultUI.get(); result && result->shown >= 0) {
        view.resultShown = true;
        const SceneObject* button = result->object().FindChild(result->shown == 1 ? "Success/Next" : "Fail/Retry");
        // Over the result, the closing screen's button leads on.
        if (EndingUI* ending = gm->endingUI.get(); ending && ending->shown) button = ending->goOn.get();
        // A missing or inactive button leaves resultButton empty while resultShown stays true, so
        // a reader has to check both.
        if (button && button->activeInHierarchy()) view.resultButton = Vec2(button->position());
    }

    SceneObject* root = FindWithTag("Player");
    if (PlayerControl* player = root ? root->GetComponent<PlayerControl>() : nullptr) {
        Lumberjack& me = view.lumberjack.emplace(Lumberjack{});  // (clang 14 misjudges the nested type as not default-constructible)
        me.object = &player->object();
        me.position = player->object().position();
        me.forward = player->object().forward();
        // Empty references in woodList are not counted: two pieces and one empty entry give 2.
        me.carried = static_cast<int>(
            std::count_if(player->woodList.begin(), player->woodList.end(), [](const Ref<SceneObject>& p) { return bool(p); }));
        me.collected = player->woodCount;
        me.need = player->needWood;
        me.free = !player->isOver && !player->isStopOperate;
    }

    view.ship = TargetOf(w.FindComponent<TargetShip>());
    if (Ladder* ladder = w.FindComponent<Ladder>()) {
        view.ladder = TargetOf(ladder);
        if (ladder->climbPos) view.ladder->foot = ladder->climbPos->position();
    }

    w.FindAllWithTag("Tree", view.tagged_);
    for (SceneObject* o : view.tagged_) {
        ::Tree* t = o->GetComponent<::Tree>();
        // A felled tree can still be in the scene, so one without trunk sections or already being
        // destroyed is left out.
        if (!t || !o->activeInHierarchy() || t->trunkCount <= 0 || t->isDestroying()) continue;
        view.trees.push_back({o, o->position(), t->trunkCount});
    }
    // This query reuses the list of the tree query, so the tree loop has to be finished by now.
    w.FindAllWithTag("Wood", view.tagged_);
    for (SceneObject* o : view.tagged_) {
        Wood* wood = o->GetComponent<Wood>();
        if (!wood || !o->activeInHierarchy() || wood->m_bIsPickedUp || wood->m_bIsPickedDown) continue;
        view.pieces.push_back({o, o->position()});
    }
    w.FindAllComponents<TrapNet>(view.trapNets_);
    for (TrapNet* t : view.trapNets_)
        if (t->object().activeInHierarchy()) view.traps.push_back({&t->object(), t->object().position(), t->isStartTrap, TrapReady(*t)});
    w.FindAllComponents<NetBlock>(view.netBlocks_);
    for (NetBlock* b : view.netBlocks_)
        if (b->blocking()) view.blocks.push_back(b->solid->worldGeometry());

    // Counts the entries written this frame. Inactive beasts do not advance it, so the active ones
    // stay packed at the front.
    size_t n = 0;
    w.FindAllComponents<BeastBase>(view.beastBases_);
    for (BeastBase* bb : view.beastBases_) {
        SceneObject& o = bb->object();
        if (!o.activeInHierarchy()) continue;
        // The list grows just when its old entries are used up. The reference taken below holds
        // until the next growth, so it must not outlive this pass of the loop.
        if (view.beasts.size() <= n) view.beasts.emplace_back();
        Beast& b = view.beasts[n++];
        b.object = &o;
        b.position = o.position();
        b.forward = o.forward();
        b.mode = ModeOf(*bb);
        // A reused entry may describe another beast from the last frame; without this reset, one
        // that has no FieldOfView would inherit its eyes.
        b.eyes.reset();
        if (FieldOfView* eyes = o.GetComponentInChildren<FieldOfView>(true))
            b.eyes = Eyes{eyes->viewRadius, eyes->viewAngle, eyes->obstacleMask.mask, eyes->object().localPosition()};
        b.patrol.clear();
        for (const auto& waypoint : bb->pathList)
            if (waypoint) b.patrol.push_back(waypoint->position());
        b.heading = bb->currentPathIndex;
        b.speed = bb->moveSpeed;
        b.turnRate = bb->rotationSpeed;
        b.holdSeconds = bb->intrapDuration;
        // A timer past the duration gives 0 rather than a negative time.
        b.alertLeft = std::max(0.0f, bb->findDuration - bb->findTimer);
    }
    // Drops leftover entries: with three beasts last frame and two now, the third goes.
    view.beasts.resize(n);
}
