// How the lumberjack moves and what his body shows: each physics step under the stick he walks or
// runs the way he faces (through his rigid body, so trunks, rocks and water edges stop him) while
// he turns toward the stick's direction; his status (idle, walk, run, climb) asks his animation
// controller for its clip, and keeps asking through and after his swings.
#pragma once

#include "platform/core/Math.h"

class PlayerControl;

class PlayerMotion {
public:
    explicit PlayerMotion(PlayerControl& owner) : p_(owner) {}

    // One physics step: the stick's strength `v` (0 to 1) and direction `d` (screen right and up are
    // world +x and +z); at strength 0 he stands, facing the tree he chops.
    void Steer(float v, platform::Vec2 d);

    // Status changes; each trigger fires only when the status actually changes.
    void Idle();
    void Walk();
    void Run();
    void Climb();
    // True while a swing of his axe plays (standing, walking or running).
    bool Swinging() const;
    // Asks for `trigger` alone among the walking and idling ones.
    void SetTrigger(const char* trigger);

private:
    void Move(float v);
    void Turn(platform::Vec2 d);
    // Asks for the clip of his status again when the animation shows another (after a swing).
    void KeepClipWithStatus();

    PlayerControl& p_;
};
