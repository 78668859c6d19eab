/*
 * Latches a level's first result before the hook runs, so re-entry fails.
 */
#include "state/GameControl.h"

bool GameControl::DecideResult(bool won) {
    if (resultState_ != ResultState::Open) return false;
    resultState_ = won ? ResultState::Won : ResultState::Lost;
    ResultDecided(won);
    return true;
}
