/*
 * Switches the marker's whole scene object on and off and empties the ring at each Show, so no
 * progress carries over from an earlier alert.
 */
#include "beasts/ExclamationMark.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(ExclamationMark);

void ExclamationMark::OnFirstFrame() { UpdateProgress(0); }

void ExclamationMark::Show() {
    object().SetActive(true);
    UpdateProgress(0);
}

void ExclamationMark::Hide() { object().SetActive(false); }

void ExclamationMark::UpdateProgress(float value) {
    if (progress) progress->SetFillAmount(value);
}
