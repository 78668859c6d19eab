// On the lumberjack's model, next to its Animator: the swing and death clips call these methods.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class PlayerControl;

class PlayerAnimationEvent : public platform::Behaviour {
public:
    platform::Ref<PlayerControl> control;
    bool IsCanAtk = false;  // a new swing may start; false from SlashStart to SlashEnd

    static void Declare(platform::Fields<PlayerAnimationEvent>& f) {
        f.Field("control", &PlayerAnimationEvent::control)
            .Method("SlashStart", &PlayerAnimationEvent::SlashStart)
            .Method("Feeling", &PlayerAnimationEvent::Feeling)
            .Method("SlashEnd", &PlayerAnimationEvent::SlashEnd)
            .Method("PlayerDie", &PlayerAnimationEvent::PlayerDie);
    }

    void OnFirstFrame() override { IsCanAtk = true; }

    void SlashStart() { IsCanAtk = false; }
    // The blow lands on the current tree.
    void Feeling();
    void SlashEnd() { IsCanAtk = true; }
    void PlayerDie();
};
