/*
 * Takes wood from the player piece by piece while the body stays in the trigger, and turns the
 * count into visible stages. InitBuild has to come first, since it sets the pace AddWood divides
 * by and the first stage edge. Each trigger step then runs AddWood, which leaves the target's own
 * effects to the PieceTaken, HandInStep and Completed overrides.
 */
#include "targets/BuildTarget.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"

using namespace platform;

void BuildTarget::InitBuild(float speed) {
    if (SceneObject* p = FindWithTag("Player")) player = p->GetComponent<PlayerControl>();
    currentWood = 0;
    addWoodTimer = 0;
    addWoodSpeed = speed;
    // Counts the stages, hides them all and shows the first.
    SceneObject* holder = Stages();
    upgradeCount = holder ? static_cast<int>(holder->childCount()) : 0;
    currnetUpgrade = 0;
    // With needWood 10 and 4 stages this is 3: the first stage shows at once, the others at 3, 6
    // and 10 pieces, the last edge absorbing the remainder.
    partValue = upgradeCount > 1 ? needWood / (upgradeCount - 1) : 0;
    if (holder)
        for (SceneObject* stage : holder->children()) stage->SetActive(false);
    Upgrade();
    isOver = false;
}

void BuildTarget::Upgrade() {
    SceneObject* holder = Stages();
    if (!holder || currnetUpgrade >= upgradeCount) return;
    holder->child(static_cast<size_t>(currnetUpgrade))->SetActive(true);
    currnetUpgrade += 1;
    upgradeEdge = currnetUpgrade == upgradeCount - 1 ? needWood : partValue * currnetUpgrade;
}

void BuildTarget::ShowCount() {
    if (woodText) woodText->SetText(std::to_string(needWood - currentWood));
}

void BuildTarget::StartBuild() {
    ShowCount();
    if (canvas) canvas->SetActive(true);
}

void BuildTarget::OnTriggerStay(Collider& other) {
    if (other.object().name() == "PlayerBody") AddWood();
}

void BuildTarget::AddWood() {
    if (isOver) return;
    addWoodTimer += Time::fixedDelta();
    if (addWoodTimer > 1 / addWoodSpeed) {
        // Reset even if no piece is then handed over, so the next try waits a full interval.
        addWoodTimer = 0;
        if (player && player->ReduceWood(PieceTarget()) && needWood >= 1) {
            currentWood += 1;
            ShowCount();
            if (onWoodTaken) onWoodTaken(*this);
            // Read before Upgrade, which moves upgradeEdge.
            const bool staged = currentWood >= upgradeEdge;
            if (staged) Upgrade();
            PieceTaken(staged);
        }
    }
    HandInStep();
    if (needWood == currentWood) {
        // Set before Completed so that later steps return at the top and completion runs once.
        isOver = true;
        Completed();
    }
}

JsonValue BuildTarget::ReportPart() const {
    JsonValue j = JsonValue::object();
    j["needWood"] = needWood;
    j["currentWood"] = currentWood;
    j["complete"] = isOver;
    return j;
}
