// A ladder some levels ask the lumberjack to build: it takes wood like the ship, at its own pace and
// against its own need, and lets him climb it once complete.
#pragma once

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "targets/BuildTarget.h"

class Ladder : public BuildTarget {
public:
    platform::Ref<platform::SceneObject> ladder;        // holder of the build stages
    platform::Ref<platform::SceneObject> woodPos;       // where handed pieces fly to
    platform::Ref<platform::SceneObject> climbPos;      // foot of the ladder: position and rotation for the climb
    platform::Ref<platform::SceneObject> stopClimbPos;  // top of the ladder
    platform::Ref<platform::SceneObject> climbFx;

    static void Declare(platform::Fields<Ladder>& f);

    void OnFirstFrame() override;
    // Shows its display, adds its need to the lumberjack's and tells whoever follows its build.
    void GameStart();

private:
    platform::SceneObject* Stages() const override { return ladder.get(); }
    platform::SceneObject* PieceTarget() override { return woodPos.get(); }
    void Completed() override { PlayerClimb(); }
    void PlayerClimb();
    void HideCanvas();
};
