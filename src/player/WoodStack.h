// The wood on the lumberjack's back. A landed piece he touches flies to him and stacks (two pieces a
// slot, six slots a column, the columns going back), until what he has and what is on its way make
// the level's need; a build target takes the pieces off again one at a time, the newest first. The
// stacked pieces are made once, at the start, and shown and hidden as wood comes and goes.
#pragma once

#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"

class PlayerControl;
class Wood;

class WoodStack {
public:
    explicit WoodStack(PlayerControl& owner) : p_(owner) {}

    // Makes the idle stacked pieces that picking up wood shows (enough for a full back, at most 64).
    void MakeSpares();
    // His pick-up trigger touches a piece: it flies to him unless he is full.
    void Touch(Wood& piece);
    // A piece has reached him: one more on his back.
    void Add();
    // Hands the newest piece over to `target`; false when none is left.
    bool Reduce(platform::SceneObject* target);
    // The counts of the pieces picked up and handed over, shown a moment after they came.
    void FrameStep(float dt);

    // Pieces handed over within this many seconds of the first show as one floating count.
    static constexpr float kHandOverCountSeconds = 0.3f;

private:
    // Picked-up pieces still on their way to him.
    int PiecesFlyingToHim();

    PlayerControl& p_;
    // Stacked pieces handed in (or made ahead), kept to be shown again: picking up wood makes no new
    // piece once the level has started.
    std::vector<platform::Ref<platform::SceneObject>> spares_;
    std::vector<platform::Ref<Wood>> flyingToHim_;
    int handOverCount_ = 0;    // pieces handed over and not yet shown as a count
    float handOverTimer_ = 0;  // seconds since the first of them
};
