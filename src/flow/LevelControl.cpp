#include "flow/LevelControl.h"

#include "platform/scene/ComponentRegistry.h"

AXE_COMPONENT(LevelControl);

// The layout's lumberjack, ship and ladder are found here once they exist in the game.
void LevelControl::OnCreate() {}

void LevelControl::OnEnable() { GameInit(); }

void LevelControl::GameInit() {}

void LevelControl::GameStart() {}
