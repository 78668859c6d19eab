// A ladder some levels ask the lumberjack to build: it takes wood like the ship, at its own pace and
// against its own need, and lets him climb it once complete.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

class PlayerControl;

class Ladder : public platform::Behaviour {
public:
    int needWood = 0;
    platform::Ref<platform::SceneObject> canvas;
    platform::Ref<platform::SceneObject> ladder;  // holder of the build stages
    platform::Ref<platform::ui::Text> woodText;
    platform::Ref<platform::SceneObject> woodPos;       // where handed pieces fly to
    platform::Ref<platform::SceneObject> climbPos;      // foot of the ladder: position and rotation for the climb
    platform::Ref<platform::SceneObject> stopClimbPos;  // top of the ladder
    platform::Ref<platform::SceneObject> climbFx;
    platform::Ref<PlayerControl> player;
    float addWoodTimer = 0;
    float addWoodSpeed = 0;
    int currentWood = 0;
    bool isOver = false;
    int upgradeCount = 0;
    int currnetUpgrade = 0;
    int partValue = 0;
    int upgradeEdge = 0;

    static void Declare(platform::Fields<Ladder>& f);

    void OnFirstFrame() override;
    void OnTriggerStay(platform::Collider& other) override;
    void GameStart();

private:
    void InitLadder();
    void UpgradeLadder();
    void AddWood();
    void PlayerClimb();
    void HideCanvas();
};
