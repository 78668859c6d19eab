/*
 * Adds the ship's effects, hand-in sound and winning departure to the shared build. PieceTaken
 * reacts to a counted piece, and HandInStep, called later in the same step, times the sound.
 * Completed asks for the level's result and, if granted, schedules GameSuccess, which swaps the
 * ship for the escape.
 */
#include "targets/TargetShip.h"

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/PlayerControl.h"
#include "state/GameControl.h"
#include "state/LevelEvents.h"

using namespace platform;

AXE_COMPONENT(TargetShip);

namespace {
const bool kReportPart = BuildTarget::AddReportPart<TargetShip>("ship");

void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void TargetShip::Declare(Fields<TargetShip>& f) {
    DeclareBuild(f);
    f.Field("ship", &TargetShip::ship)
        .Field("targetFx", &TargetShip::targetFx)
        .Field("upgradeFx", &TargetShip::upgradeFx)
        .Field("loadctionFx", &TargetShip::loadctionFx)
        .Field("escapeStarPos", &TargetShip::escapeStarPos)
        .Field("escapeEndPos", &TargetShip::escapeEndPos);
}

void TargetShip::OnFirstFrame() {
    soundTimer = 0;
    soundDuration = 0.3f;
    InitBuild(20);
    Show(targetFx, false);
    Show(canvas, false);
    Show(loadctionFx, false);
    for (auto& fx : upgradeFx) Show(fx, false);
}

void TargetShip::GameStart() {
    StartBuild();
    if (onBuildStarted) onBuildStarted(*this);
}

void TargetShip::PieceTaken(bool staged) {
    if (staged && upgradeFx.size() >= 2) {
        // Upgrade has already advanced currnetUpgrade, so the two effects alternate: the second
        // stage gives 2 and index 0, the third gives 3 and index 1.
        const size_t which = static_cast<size_t>(currnetUpgrade % 2);
        Ref<SceneObject> fx = upgradeFx[which];
        // Stages close together show an effect again while its last showing is up: that showing's
        // hiding must not cut the new one short.
        if (hideUpgradeFx_.size() < upgradeFx.size()) hideUpgradeFx_.resize(upgradeFx.size());
        StopRoutine(hideUpgradeFx_[which]);
        Show(fx, true);
        if (fx) hideUpgradeFx_[which] = StartRoutine(HideCurrentUpgradeFx(fx, 0.8f));
    }
    // At pace 20 pieces can come faster than the sound should repeat, so the flag holds back
    // further HandIn calls until HandInStep clears it.
    if (!isSoundPlaying) {
        isSoundPlaying = true;
        LevelEvents::Get().HandIn();
    }
}

void TargetShip::HandInStep() {
    if (!isSoundPlaying) return;
    // Time gathers only during hand-in steps; if the player leaves the trigger, the wait resumes
    // on return.
    soundTimer += Time::fixedDelta();
    if (soundTimer > soundDuration) {
        soundTimer = 0;
        isSoundPlaying = false;
    }
}

void TargetShip::Completed() {
    // The complete ship wins the level, unless a bite has already lost it.
    GameControl* gm = GameControl::Current();
    // With no GameControl the win goes ahead unasked; otherwise a refused result means no escape
    // is scheduled.
    if (!gm || gm->DecideResult(true)) Invoke("GameSuccess", &TargetShip::GameSuccess, 0.5f);
}

// `fx` is taken by value because the routine outlives the call that started it.
Routine TargetShip::HideCurrentUpgradeFx(Ref<SceneObject> fx, float delay) {
    co_await Seconds(delay);
    // The object may have gone during the wait, so the reference is tested again.
    if (fx) fx->SetActive(false);
}

void TargetShip::HideCanvas() {
    Show(canvas, false);
    Show(loadctionFx, false);
}

void TargetShip::GameSuccess() {
    HideCanvas();
    Show(targetFx, true);
    Show(ship, false);
    if (player) player->RowingEscape(escapeStarPos.get(), escapeEndPos.get());
}
