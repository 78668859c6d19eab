// The game's listener of the level's moments (LevelEvents): each brings its sound and vibration
// through the audio manager and the haptics, and the attempt log keeps its record.
#include "flow/AttemptLog.h"
#include "state/LevelEvents.h"
#include "ui/AudioManager.h"
#include "ui/Haptics.h"

namespace {

class LevelFeedback : public LevelEvents {
public:
    void TreeStruck() override {
        if (AudioManager::instance) AudioManager::instance->Lumber();
        Haptics::Feedback(0.5f);
    }
    void WoodThrown(int pieces) override { AttemptLog::WoodThrown(pieces); }
    void HandIn() override {
        if (AudioManager::instance) AudioManager::instance->HandIn();
    }
    void TrapArmed() override {
        if (AudioManager::instance) AudioManager::instance->TrapButtonClick();
    }
    void BeastSpotted() override {
        if (AudioManager::instance) AudioManager::instance->Bear();
        AttemptLog::Spotted();
    }
    void BeastTrapped() override {
        if (AudioManager::instance) AudioManager::instance->InTrap();
    }
    void BeastLured() override { AttemptLog::Lured(); }
    void Bitten() override { AttemptLog::Bitten(); }
    void Escaped() override { AttemptLog::Escaped(); }
    void RowingAway() override {
        if (AudioManager::instance) AudioManager::instance->Pass();
    }
};

LevelFeedback feedback;
const bool kListening = [] {
    LevelEvents::Listen(&feedback);
    return true;
}();

}  // namespace
