/*
 * Holds a flag true from the entry of "PlayerBody" to its exit; BeastBase polls it and clears it
 * itself after a kill.
 */
#include "beasts/BeastAtkArea.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(BeastAtkArea);

void BeastAtkArea::OnTriggerEnter(Collider& other) {
    if (other.object().name() == "PlayerBody") isAttack = true;
}

void BeastAtkArea::OnTriggerExit(Collider& other) {
    if (other.object().name() == "PlayerBody") isAttack = false;
}
