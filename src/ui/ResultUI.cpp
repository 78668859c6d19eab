/*
 * Shows a win or a loss and leads on to the next level or a reload. ShowResult stores the reward
 * before the success panel reads it. Next sends that same reward into the coin flight and moves on
 * 1.5 s later, through Next_.
 */
#include "ui/ResultUI.h"

#include "platform/core/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "state/GameControl.h"
#include "ui/AudioManager.h"

using namespace platform;

AXE_COMPONENT(ResultUI);

void ResultUI::OnFirstFrame() {
    if (replayedText) replayedText->object().SetActive(false);
    if (successPanel) successPanel->SetActive(false);
    if (failPanel) failPanel->SetActive(false);
    if (failMask) failMask->SetActive(false);
}

void ResultUI::ShowResult(bool isSuccess, int paid, bool kept) {
    object().SetActive(true);
    reward = paid;
    rewardKept = kept;
    shown = isSuccess ? 1 : 0;
    if (isSuccess)
        SuccessPanel();
    else
        FailPanel();
}

void ResultUI::SuccessPanel() {
    ShowReward();
    if (successPanel) successPanel->SetActive(true);
}

void ResultUI::SetReward(int amount) {
    reward = amount;
    ShowReward();
}

void ResultUI::ShowReward() {
    if (rewardText) rewardText->SetText("+" + std::to_string(reward));
    // The reward's row and the replayed text take turns: a reward of 0 swaps the row for the text.
    // Where no replayed text is set, the row stays and reads "+0".
    const bool pays = reward > 0 || !replayedText;
    if (rewardText && rewardText->object().parent()) rewardText->object().parent()->SetActive(pays);
    if (replayedText) replayedText->object().SetActive(!pays);
}

void ResultUI::FailPanel() {
    if (failPanel) failPanel->SetActive(true);
    if (failMask) failMask->SetActive(true);
}

void ResultUI::Next() {
    GameControl* gm = GameControl::Current();
    if (!gm || nextPressed) return;
    nextPressed = true;
    Vec3 from = rewardText ? rewardText->object().position() : object().position();
    // The second argument is a tenth of the reward, rounded down: 55 gives 5.
    gm->FlyCoins(reward, reward / 10, from, rewardKept);
    Invoke("Next_", &ResultUI::Next_, 1.5f, Clock::Real);  // the level behind the screen is held
}

void ResultUI::Next_() {
    if (GameControl* gm = GameControl::Current()) gm->NextLevel();
}

void ResultUI::Retry() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    if (GameControl* gm = GameControl::Current()) gm->ReloadLevel();
}
