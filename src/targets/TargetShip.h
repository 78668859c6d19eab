// The ship under construction, the goal of every level: while the lumberjack stands in its trigger
// volume it takes the wood off his back at its pace, shows its build growing stage by stage, and when
// it holds all the wood the level needs, sends him rowing away.
#pragma once

#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

class PlayerControl;

class TargetShip : public platform::Behaviour {
public:
    platform::Ref<platform::SceneObject> canvas;       // display over the ship holding woodText
    platform::Ref<platform::SceneObject> ship;         // holder of the build stages (its children, in order)
    platform::Ref<platform::ui::Text> woodText;        // pieces still missing
    platform::Ref<platform::SceneObject> targetFx;     // shown when the ship is complete
    std::vector<platform::Ref<platform::SceneObject>> upgradeFx;  // stage-up effects, 0 and 1 alternate
    platform::Ref<platform::SceneObject> loadctionFx;  // marker effect
    platform::Ref<platform::SceneObject> escapeStarPos;
    platform::Ref<platform::SceneObject> escapeEndPos;
    int needWood = 0;
    platform::Ref<PlayerControl> player;
    float addWoodTimer = 0;
    float addWoodSpeed = 0;  // takes per second
    int currentWood = 0;
    bool isOver = false;
    int upgradeCount = 0;
    int currnetUpgrade = 0;
    int partValue = 0;
    int upgradeEdge = 0;
    bool isSoundPlaying = false;
    float soundTimer = 0;
    float soundDuration = 0;

    static void Declare(platform::Fields<TargetShip>& f);

    void OnFirstFrame() override;
    void OnTriggerStay(platform::Collider& other) override;

    void InitValue(int wood) { needWood = wood; }
    void GameStart();

private:
    void InitShip();
    void UpgradeShip();
    void AddWood();
    void GameSuccess();
    void HideCanvas();
    platform::Routine HideCurrentUpgradeFx(platform::Ref<platform::SceneObject> fx, float delay);
    std::vector<platform::RoutineHandle> hideUpgradeFx_;  // the pending hiding of each effect
};
