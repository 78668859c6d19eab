// Receives the animation events of a beast's attack and trapped clips, on the model next to its
// animation controller.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class BeastAnimationEvent : public platform::Behaviour {
public:
    bool isCanAtk = true;     // a new attack may start
    bool isHarmAtk = false;   // the running attack's bite has landed and waits to take effect
    platform::Ref<platform::Animator> m_animator;  // the controller on this object

    static void Declare(platform::Fields<BeastAnimationEvent>& f) {
        f.Method("Init", &BeastAnimationEvent::Init)
            .Method("AttackStart", &BeastAnimationEvent::AttackStart)
            .Method("Bite", &BeastAnimationEvent::Bite)
            .Method("AttackEnd", &BeastAnimationEvent::AttackEnd)
            .Method("ChangeTrapAnimation", &BeastAnimationEvent::ChangeTrapAnimation);
    }

    void OnFirstFrame() override;

    // Ready for a new attack (also when the beast breaks one off).
    void Init();
    void AttackStart();
    void Bite();
    void AttackEnd();
    // A new struggle clip: the trigger "InTrap1".."InTrap4", picked at random.
    void ChangeTrapAnimation();
};
