/*
 * Finds the layout's lumberjack, ship and ladder once at creation, then passes the wood need and
 * later the start on to them. Missing parts are skipped at each step.
 */
#include "level/LevelControl.h"

#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"

AXE_COMPONENT(LevelControl);

void LevelControl::OnCreate() {
    // The first of each among the layout's active objects, depth first from the root.
    target = object().GetComponentInChildren<TargetShip>();
    player = object().GetComponentInChildren<PlayerControl>();
    ladder = object().GetComponentInChildren<Ladder>();
    if (!player) platform::log::Warn("level layout '", object().name(), "' has no lumberjack");
    if (!target) platform::log::Warn("level layout '", object().name(), "' has no ship");
}

// Each enabling hands out the current need again.
void LevelControl::OnEnable() { GameInit(); }

void LevelControl::GameInit() {
    if (player) player->InitValue(needWood);
    if (target) target->InitValue(needWood);
}

// Writing the field alone would leave the lumberjack and the ship with the need they were given
// before.
void LevelControl::SetNeedWood(int wood) {
    needWood = wood;
    GameInit();
}

void LevelControl::GameStart() {
    if (ladder) ladder->GameStart();
    if (player) player->GameStart();
    if (target) target->GameStart();
}
