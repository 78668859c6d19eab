// On the root of every level layout: hands the level's wood target to the actors of the layout and
// starts them when the start sequence ends.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class PlayerControl;

class LevelControl : public platform::Behaviour {
public:
    // Wood pieces the ship needs in this layout.
    int needWood = 0;
    // The layout's lumberjack, found on create.
    platform::Ref<PlayerControl> player;

    static void Declare(platform::Fields<LevelControl>& f) {
        f.Field("needWood", &LevelControl::needWood).Method("GameStart", &LevelControl::GameStart);
    }

    void OnCreate() override;
    void OnEnable() override;
    void GameStart();

private:
    void GameInit();
};
