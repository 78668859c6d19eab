/*
 * Runs the ladder's side of a shared build, from hidden display to climb. OnFirstFrame prepares
 * the stages, GameStart opens the display and announces the need, and the last piece leads through
 * Completed to PlayerClimb.
 */
#include "targets/Ladder.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"

using namespace platform;

AXE_COMPONENT(Ladder);

namespace {
const bool kReportPart = BuildTarget::AddReportPart<Ladder>("ladder");
}  // namespace

void Ladder::Declare(Fields<Ladder>& f) {
    DeclareBuild(f);
    f.Field("ladder", &Ladder::ladder)
        .Field("woodPos", &Ladder::woodPos)
        .Field("climbPos", &Ladder::climbPos)
        .Field("stopClimbPos", &Ladder::stopClimbPos)
        .Field("climbFx", &Ladder::climbFx);
}

void Ladder::OnFirstFrame() {
    // At pace 5, a piece goes once more than 0.2 seconds have gathered.
    InitBuild(5);
    if (canvas) canvas->SetActive(false);
    if (climbFx) climbFx->SetActive(false);
}

void Ladder::GameStart() {
    StartBuild();
    if (player) player->AddNeedWood(needWood);
    if (onBuildStarted) onBuildStarted(*this);
}

void Ladder::HideCanvas() {
    if (canvas) canvas->SetActive(false);
}

void Ladder::PlayerClimb() {
    HideCanvas();
    if (climbFx) climbFx->SetActive(true);
    // The climb needs both end points; without either, only the display and effect change.
    if (player && climbPos && stopClimbPos)
        player->ClimbLadder(climbPos->position(), climbPos->eulerAngles(), stopClimbPos->position());
}
