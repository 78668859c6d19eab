/*
 * Turns the events of the attack clip into two flags that BeastBase polls: isCanAtk gates a new
 * attack, isHarmAtk announces a bite. BeastBase clears the bite once it has dealt with it.
 */
#include "beasts/BeastAnimationEvent.h"

#include <string>

#include "platform/core/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(BeastAnimationEvent);

void BeastAnimationEvent::OnFirstFrame() {
    Init();
    m_animator = object().GetComponent<Animator>();
}

void BeastAnimationEvent::Init() {
    isCanAtk = true;
    isHarmAtk = false;
}

void BeastAnimationEvent::AttackStart() {
    isCanAtk = false;
    isHarmAtk = false;
}

void BeastAnimationEvent::Bite() { isHarmAtk = true; }

void BeastAnimationEvent::AttackEnd() {
    isCanAtk = true;
    isHarmAtk = false;
}

void BeastAnimationEvent::ChangeTrapAnimation() {
    // The upper bound is exclusive, so the numbers run from 1 to 4.
    if (m_animator) m_animator->SetTrigger("InTrap" + std::to_string(Random::Global().Range(1, 5)));
}
