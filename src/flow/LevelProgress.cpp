/*
 * Stores the player's level and money. A win pays its reward and advances the stored level unless
 * the level won lies below the stored one.
 */
#include "flow/LevelProgress.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"

using namespace platform;

void LevelProgress::AddLevel(int level) {
    const int next = level < G::MAX_LEVEL ? level + 1 : G::MAX_LEVEL;
    // Writes only a higher level: with 5 stored, winning level 3 gives 4 and changes nothing.
    if (next > Prefs::GetInt(G::LEVEL, 1)) Prefs::SetInt(G::LEVEL, next);
}

void LevelProgress::AddMoney(int amount) {
    G::dc().AddMoney(amount);
    G::dc().Save();
}

bool LevelProgress::KeepWin(int level, int reward) {
    if (level < Prefs::GetInt(G::LEVEL, 1)) {
        log::Info("level ", level, " was won before; it pays no reward again");
        return false;
    }
    log::Info("level ", level, " won: paying ", reward, " coins");
    G::dc().AddMoney(reward);
    G::dc().AddItem(G::EARNED, reward);
    // Raised before Save, so the message below can speak for both coins and level.
    AddLevel(level);
    G::dc().Save();
    if (!Prefs::Store().dirty()) log::Info("level ", level, " won: its ", reward, " coins and the next level are saved");
    return true;
}
