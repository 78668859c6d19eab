/*
 * Fills in and opens the closing screen, which stays hidden from OnCreate until Show activates it
 * and starts the jingle, and passes its button on to the game controller.
 */
#include "ui/EndingUI.h"

#include "platform/scene/ComponentRegistry.h"
#include "state/GameControl.h"
#include "ui/AudioManager.h"

using namespace platform;

AXE_COMPONENT(EndingUI);

void EndingUI::Show(int ships, int coins) {
    shown = true;
    if (shipsText) shipsText->SetText("You built all " + std::to_string(ships) + " ships!");
    if (coinsText) coinsText->SetText(std::to_string(coins) + " coins earned");
    object().SetActive(true);
    if (AudioManager::instance) AudioManager::instance->Pass();
}

void EndingUI::GoOn() {
    if (GameControl* gm = GameControl::Current()) gm->NextLevel();
}
