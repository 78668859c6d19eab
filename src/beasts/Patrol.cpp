#include "beasts/Patrol.h"

#include "beasts/BeastBase.h"
#include "beasts/FieldOfView.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

using namespace platform;

AXE_COMPONENT(Patrol);

void Patrol::OnCreate() {
    fieldOfView = object().GetComponent<FieldOfView>();
    beast = object().GetComponentInParent<BeastBase>();
}

void Patrol::OnFirstFrame() { ViewWhite(); }

void Patrol::FrameStep() {
    if (IsFindPlayer()) FindPlayerStatus();
}

bool Patrol::IsFindPlayer() const { return fieldOfView && !fieldOfView->visibleTargets.empty(); }

void Patrol::FindPlayerStatus() {
    // The first visible target that belongs to a lumberjack. Only his body's layer should be
    // searched, so that is the first one; anything else seen by a wrongly set mask is passed over
    // rather than handed on as nobody.
    PlayerControl* player = nullptr;
    for (const Ref<SceneObject>& t : fieldOfView->visibleTargets)
        if (t && (player = t->GetComponentInParent<PlayerControl>())) break;
    if (!player) {
        fieldOfView->visibleTargets.clear();
        return;
    }
    ViewRed();
    if (beast) beast->FindPlayer(player);
    fieldOfView->visibleTargets.clear();
    fieldOfView->StopDetection();
}

void Patrol::Hide() { object().SetActive(false); }

void Patrol::Show() {
    ViewWhite();
    object().SetActive(true);
    if (fieldOfView) fieldOfView->StartDetection();
}

void Patrol::ViewWhite() { SetMaterial(veiwMaterialWhite); }
void Patrol::ViewRed() { SetMaterial(veiwMaterialRed); }

void Patrol::SetMaterial(const std::shared_ptr<Material>& m) {
    if (showArea) showArea->sharedMaterial = m;
    if (dot) dot->sharedMaterial = m;
}
