#include "ui/HintControl.h"

#include <algorithm>

#include "beasts/TrapNet.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "state/GameControl.h"
#include "ui/ToastManager.h"

using namespace platform;

AXE_COMPONENT(HintControl);

const char* HintControl::Text(Hint h) {
    switch (h) {
        case Chop: return "Walk into a tree to chop it";
        case Wood: return "Bring the wood to the ship";
        case Net: return "Step on a net to set a trap";
    }
    return "";
}

bool HintControl::Seen(Hint h) { return (Prefs::GetInt(kSeenKey, 0) >> h) & 1; }

void HintControl::MarkSeen(Hint h) {
    if (!Seen(h)) Prefs::SetInt(kSeenKey, Prefs::GetInt(kSeenKey, 0) | (1 << h));
}

void HintControl::Queue(Hint h) {
    if (!Seen(h) && std::find(queue_.begin(), queue_.end(), h) == queue_.end()) queue_.push_back(h);
}

void HintControl::FrameStep() {
    GameControl* gm = GameControl::Current();
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    PlayerControl* player = level ? level->player.get() : nullptr;
    if (!gm || !player || gm->gp == GamePhase::Prepare) return;
    if (player->isOver || gm->gp == GamePhase::GameOver) {
        queue_.clear();  // the level is over: hints wait for a level that is played
        return;
    }

    // Lessons already learned need no hint.
    const bool firstLevel = gm->curLevel <= 1;
    if (!firstLevel) {
        MarkSeen(Chop);
        MarkSeen(Wood);
    }
    // The level's nets, from the world's list of them (not a walk of the whole level every frame).
    World::Current().FindAllComponents<TrapNet>(nets_);
    const SceneObject* root = &level->object();
    nets_.erase(std::remove_if(nets_.begin(), nets_.end(), [root](TrapNet* n) { return !n->object().IsChildOf(root); }),
                nets_.end());
    const std::vector<TrapNet*>& nets = nets_;
    for (TrapNet* n : nets)
        if (n->isStartTrap) MarkSeen(Net);

    if (firstLevel) Queue(Chop);
    if (firstLevel && !player->woodList.empty()) Queue(Wood);
    for (TrapNet* n : nets)
        if (!n->isStartTrap && glm::distance(n->object().position(), player->object().position()) < netDistance) Queue(Net);

    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](Hint h) { return Seen(h); }), queue_.end());
    if (queue_.empty()) return;
    // One hint at a time: the next waits until the toast of the one before has gone. A hint whose
    // lesson is learned while it shows (he chops while told to) makes way at once.
    Toast* toast = ToastManager::Current();
    if (!toast) return;
    if (toast->object().activeSelf()) {
        if (toast->toastText && toast->toastText->text == Text(Chop) && player->woodCount > 0) toast->Finish();
        return;
    }
    Hint h = queue_.front();
    queue_.erase(queue_.begin());
    MarkSeen(h);
    ToastManager::Show(Text(h), holdSeconds);
}
