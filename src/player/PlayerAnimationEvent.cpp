/*
 * Passes animation events to the linked PlayerControl: a blow to strike, or the corpse flag.
 */
#include "player/PlayerAnimationEvent.h"

#include "platform/scene/ComponentRegistry.h"
#include "player/PlayerControl.h"

AXE_COMPONENT(PlayerAnimationEvent);

void PlayerAnimationEvent::Feeling() {
    if (control) control->Felling();
}

void PlayerAnimationEvent::PlayerDie() {
    if (control) control->isCorpse = true;
}
