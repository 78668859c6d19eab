#include "targets/TargetShip.h"

#include "flow/GameManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "targets/BuildStages.h"
#include "ui/AudioManager.h"
#include "ui/PlayUI.h"

using namespace platform;

AXE_COMPONENT(TargetShip);

namespace {
const bool kReportPart = build_stages::AddReportPart<TargetShip>("ship");
}  // namespace

void TargetShip::Declare(Fields<TargetShip>& f) {
    f.Field("canvas", &TargetShip::canvas)
        .Field("ship", &TargetShip::ship)
        .Field("woodText", &TargetShip::woodText)
        .Field("targetFx", &TargetShip::targetFx)
        .Field("upgradeFx", &TargetShip::upgradeFx)
        .Field("loadctionFx", &TargetShip::loadctionFx)
        .Field("escapeStarPos", &TargetShip::escapeStarPos)
        .Field("escapeEndPos", &TargetShip::escapeEndPos)
        .Field("needWood", &TargetShip::needWood);
}

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void TargetShip::OnFirstFrame() {
    if (SceneObject* p = FindWithTag("Player")) player = p->GetComponent<PlayerControl>();
    currentWood = 0;
    addWoodTimer = 0;
    addWoodSpeed = 20;
    soundTimer = 0;
    soundDuration = 0.3f;
    InitShip();
    isOver = false;
    Show(targetFx, false);
    Show(canvas, false);
    Show(loadctionFx, false);
    for (auto& fx : upgradeFx) Show(fx, false);
}

void TargetShip::InitShip() { build_stages::Init(*this, ship.get()); }

void TargetShip::UpgradeShip() { build_stages::Upgrade(*this, ship.get()); }

namespace {
// The HUD's "Build the ship" bar, which shows how far the ship is built.
PlayUI* Hud() { return GameManager::instance ? GameManager::instance->playUI.get() : nullptr; }
}  // namespace

void TargetShip::GameStart() {
    if (woodText) woodText->SetText(std::to_string(needWood - currentWood));
    Show(canvas, true);
    if (PlayUI* hud = Hud(); hud && hud->progress) {
        hud->progress->InitProgress(needWood);
        if (currentWood > 0) hud->UpgradeProgress(currentWood);
    }
}

void TargetShip::OnTriggerStay(Collider& other) {
    if (other.object().name() == "PlayerBody") AddWood();
}

void TargetShip::AddWood() {
    if (isOver) return;
    addWoodTimer += Time::fixedDelta();
    if (addWoodTimer > 1 / addWoodSpeed) {
        addWoodTimer = 0;
        if (player && player->ReduceWood(&object()) && needWood >= 1) {
            currentWood += 1;
            if (woodText) woodText->SetText(std::to_string(needWood - currentWood));
            if (PlayUI* hud = Hud()) hud->UpgradeProgress(currentWood);
            if (currentWood >= upgradeEdge) {
                UpgradeShip();
                if (upgradeFx.size() >= 2) {
                    const size_t which = static_cast<size_t>(currnetUpgrade % 2);
                    Ref<SceneObject> fx = upgradeFx[which];
                    // Stages close together show an effect again while its last showing is up: that
                    // showing's hiding must not cut the new one short.
                    if (hideUpgradeFx_.size() < upgradeFx.size()) hideUpgradeFx_.resize(upgradeFx.size());
                    StopRoutine(hideUpgradeFx_[which]);
                    Show(fx, true);
                    if (fx) hideUpgradeFx_[which] = StartRoutine(HideCurrentUpgradeFx(fx, 0.8f));
                }
            }
            if (!isSoundPlaying) {
                isSoundPlaying = true;
                if (AudioManager::instance) AudioManager::instance->HandIn();
            }
        }
    }
    if (isSoundPlaying) {
        soundTimer += Time::fixedDelta();
        if (soundTimer > soundDuration) {
            soundTimer = 0;
            isSoundPlaying = false;
        }
    }
    if (needWood == currentWood) {
        isOver = true;
        // The complete ship wins the level, unless a bite has already lost it.
        if (!GameManager::instance || GameManager::instance->DecideResult(true))
            Invoke("GameSuccess", &TargetShip::GameSuccess, 0.5f);
    }
}

Routine TargetShip::HideCurrentUpgradeFx(Ref<SceneObject> fx, float delay) {
    co_await Seconds(delay);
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
