// The ship under construction, the goal of every level: while the lumberjack stands in its trigger
// volume it takes the wood off his back at its pace, shows its build growing stage by stage, and when
// it holds all the wood the level needs, sends him rowing away.
#pragma once

#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "targets/BuildTarget.h"

class TargetShip : public BuildTarget {
public:
    platform::Ref<platform::SceneObject> ship;         // holder of the build stages (its children, in order)
    platform::Ref<platform::SceneObject> targetFx;     // shown when the ship is complete
    std::vector<platform::Ref<platform::SceneObject>> upgradeFx;  // stage-up effects, 0 and 1 alternate
    platform::Ref<platform::SceneObject> loadctionFx;  // marker effect
    platform::Ref<platform::SceneObject> escapeStarPos;
    platform::Ref<platform::SceneObject> escapeEndPos;
    bool isSoundPlaying = false;
    float soundTimer = 0;
    float soundDuration = 0;

    static void Declare(platform::Fields<TargetShip>& f);

    void OnFirstFrame() override;

    void InitValue(int wood) { needWood = wood; }
    // Shows its display and tells who follows the build.
    void GameStart();

private:
    platform::SceneObject* Stages() const override { return ship.get(); }
    platform::SceneObject* PieceTarget() override { return &object(); }
    void PieceTaken(bool staged) override;
    void HandInStep() override;
    void Completed() override;
    void GameSuccess();
    void HideCanvas();
    platform::Routine HideCurrentUpgradeFx(platform::Ref<platform::SceneObject> fx, float delay);
    std::vector<platform::RoutineHandle> hideUpgradeFx_;  // the pending hiding of each effect
};
