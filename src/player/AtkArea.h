// The reach of the lumberjack's axe: a trigger volume on his child "AtkArea". Reports every tree in
// reach that can take a blow, and ends the felling cycle when none has been reported for `duration`.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class PlayerControl;

class AtkArea : public platform::Behaviour {
public:
    platform::Ref<PlayerControl> control;
    bool isAtk = false;     // a tree was reported recently; the timer runs
    float timer = 0;        // seconds since the last report of a tree that could take a blow
    float duration = 0.5f;  // seconds without a report that end the cycle

    static void Declare(platform::Fields<AtkArea>& f) { f.Field("duration", &AtkArea::duration); }

    void OnFirstFrame() override;
    void FrameStep() override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    PlayerControl* Control();
};
