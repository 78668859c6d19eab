// On the root of every level layout: hands the level's wood target to the lumberjack and the ship of
// the layout and starts them (and the ladder, if the layout has one) when the start sequence ends.
#pragma once

#include <limits>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "state/G.h"

class PlayerControl;
class TargetShip;
class Ladder;

class LevelControl : public platform::Behaviour {
public:
    // What a layout asks for when its own need cannot be met (0 or less): the first layout's need.
    static constexpr int kDefaultNeedWood = 10;

    // Wood pieces the ship needs in this layout. One above G::MAX_NEED_WOOD in the data falls back to
    // kDefaultNeedWood when the file is read (0 or less is the level set-up's to replace).
    int needWood = 0;
    platform::Ref<TargetShip> target;
    platform::Ref<PlayerControl> player;
    platform::Ref<Ladder> ladder;  // none in layouts without a ladder

    static void Declare(platform::Fields<LevelControl>& f) {
        f.Field("needWood", &LevelControl::needWood)
            .Within(std::numeric_limits<int>::min(), G::MAX_NEED_WOOD, kDefaultNeedWood)
            .Method("GameStart", &LevelControl::GameStart);
    }

    void OnCreate() override;
    void OnEnable() override;
    void GameStart();
    // Changes the need and hands it to the lumberjack and the ship again (before the level starts).
    void SetNeedWood(int wood);

private:
    void GameInit();
};
