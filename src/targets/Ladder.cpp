/*
 * Takes wood from the player at a fixed pace while the object named PlayerBody stays in the
 * trigger, shows a stage at each threshold, and starts the climb when the count meets the need.
 * OnFirstFrame finds the player, zeroes the count and hides the canvas, so GameStart has to run
 * after it for the canvas to stay visible. isOver then closes AddWood to further calls.
 */
#include "targets/Ladder.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "targets/BuildStages.h"

using namespace platform;

AXE_COMPONENT(Ladder);

namespace {
const bool kReportPart = build_stages::AddReportPart<Ladder>("ladder");
}  // namespace

void Ladder::Declare(Fields<Ladder>& f) {
    f.Field("needWood", &Ladder::needWood)
        .Field("canvas", &Ladder::canvas)
        .Field("ladder", &Ladder::ladder)
        .Field("woodText", &Ladder::woodText)
        .Field("woodPos", &Ladder::woodPos)
        .Field("climbPos", &Ladder::climbPos)
        .Field("stopClimbPos", &Ladder::stopClimbPos)
        .Field("climbFx", &Ladder::climbFx);
}

void Ladder::OnFirstFrame() {
    if (SceneObject* p = FindWithTag("Player")) player = p->GetComponent<PlayerControl>();
    addWoodTimer = 0;
    addWoodSpeed = 5;
    currentWood = 0;
    InitLadder();
    isOver = false;
    if (canvas) canvas->SetActive(false);
    if (climbFx) climbFx->SetActive(false);
}

// Thresholds come from needWood: with 10 pieces and 4 stages partValue is 3, so the first stage
// shows at once and the others at 3, 6 and 10, the last one taking up the remainder.
void Ladder::InitLadder() { build_stages::Init(*this, ladder.get()); }

void Ladder::UpgradeLadder() { build_stages::Upgrade(*this, ladder.get()); }

void Ladder::GameStart() {
    if (woodText) woodText->SetText(std::to_string(needWood - currentWood));
    if (canvas) canvas->SetActive(true);
    if (player) player->AddNeedWood(needWood);
}

void Ladder::OnTriggerStay(Collider& other) {
    if (other.object().name() == "PlayerBody") AddWood();
}

void Ladder::AddWood() {
    if (isOver) return;
    addWoodTimer += Time::fixedDelta();
    if (addWoodTimer > 1 / addWoodSpeed) {
        addWoodTimer = 0;
        if (player && player->ReduceWood(woodPos.get()) && needWood >= 1) {
            currentWood += 1;
            if (woodText) woodText->SetText(std::to_string(needWood - currentWood));
            if (currentWood >= upgradeEdge) UpgradeLadder();
        }
    }
    if (needWood == currentWood) {
        // Set before the climb starts, since the trigger keeps calling while he stands there and
        // would start it again.
        isOver = true;
        PlayerClimb();
    }
}

void Ladder::HideCanvas() {
    if (canvas) canvas->SetActive(false);
}

void Ladder::PlayerClimb() {
    HideCanvas();
    if (climbFx) climbFx->SetActive(true);
    if (player && climbPos && stopClimbPos)
        player->ClimbLadder(climbPos->position(), climbPos->eulerAngles(), stopClimbPos->position());
}
