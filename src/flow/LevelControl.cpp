#include "flow/LevelControl.h"

#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"

AXE_COMPONENT(LevelControl);

// The layout's ship and ladder are found here once they exist in the game.
void LevelControl::OnCreate() {
    player = object().GetComponentInChildren<PlayerControl>();
    if (!player) platform::log::Warn("level layout '", object().name(), "' has no lumberjack");
}

void LevelControl::OnEnable() { GameInit(); }

void LevelControl::GameInit() {
    if (player) player->InitValue(needWood);
}

void LevelControl::GameStart() {
    if (player) player->GameStart();
}
