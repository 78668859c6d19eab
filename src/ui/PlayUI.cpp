/*
 * Puts the money, level and tip on the heads-up display and hands progress and pulse calls to the
 * widgets that draw them. Widget references are tested before use, so a scene may leave some
 * unset. The display follows calls, not the data: UpdateUI reads the money at that moment, and the
 * text stays as it is until the next call.
 */
#include "ui/PlayUI.h"

#include "platform/core/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/GameControl.h"
#include "ui/AudioManager.h"
#include "ui/Haptics.h"
#include "ui/ToastManager.h"

using namespace platform;

AXE_COMPONENT(PlayUI);

void PlayUI::Declare(Fields<PlayUI>& f) {
    f.Field("tipText", &PlayUI::tipText)
        .Field("coinText", &PlayUI::coinText)
        .Field("levelText", &PlayUI::levelText)
        .Field("moneyIcon", &PlayUI::moneyIcon)
        .Field("nextButton", &PlayUI::nextButton)
        .Field("shopButton", &PlayUI::shopButton)
        .Field("coinTextAnim", &PlayUI::coinTextAnim)
        .Field("progress", &PlayUI::progress)
        .Method("HideTip", &PlayUI::HideTip)
        .Method("ShowNextButton", &PlayUI::ShowNextButton)
        .Method("HideNextButton", &PlayUI::HideNextButton)
        .Method("TestFlyMoney", &PlayUI::TestFlyMoney)
        .Method("TestToast", &PlayUI::TestToast)
        .Method("TestHapticsFeedback", &PlayUI::TestHapticsFeedback);
}

void PlayUI::UpdateUI(int curLevel) {
    if (coinText) coinText->SetText(G::FormatNum(G::dc().GetMoney()));
    if (levelText) levelText->SetText("Level " + std::to_string(curLevel));
}

// Without an icon the display's own position stands in, so a caller still gets a point to aim
// coins at.
Vec3 PlayUI::CollectMoneyPosition() const { return moneyIcon ? moneyIcon->object().position() : object().position(); }

void PlayUI::ShowTip(std::string v) {
    if (!tipText) return;
    // An empty string keeps the text already there, so ShowTip() with no argument only reveals the
    // tip.
    if (!v.empty()) tipText->SetText(std::move(v));
    tipText->object().SetActive(true);
}

void PlayUI::HideTip() {
    if (tipText) tipText->object().SetActive(false);
    // ShowTip brings back the tip alone; once hidden here, the shop button is not shown again by
    // this class.
    if (shopButton) shopButton->object().SetActive(false);
}

void PlayUI::ShowNextButton() {
    if (nextButton) nextButton->object().SetActive(true);
}

void PlayUI::HideNextButton() {
    if (nextButton) nextButton->object().SetActive(false);
}

void PlayUI::ShowProgress() {
    if (progress) progress->Show();
}

void PlayUI::HideProgress() {
    if (progress) progress->Hide();
}

void PlayUI::UpgradeProgress(int value) {
    if (progress) progress->UpdateProgress(value);
}

void PlayUI::BlowCoinText() {
    if (!coinTextAnim) return;
    // Enabling already starts one pulse, so the trigger is left for calls that find the animator
    // running.
    if (coinTextAnim->enabled())
        coinTextAnim->SetTrigger("Blow");
    else
        coinTextAnim->SetEnabled(true);  // its entry animation plays
}

void PlayUI::TestFlyMoney() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    int amount = Random::Global().Range(50, 200);
    // The second argument is a tenth of the amount by whole-number division: 57 gives 5.
    if (GameControl* gm = GameControl::Current()) gm->FlyCoins(amount, amount / 10, object().position());
}

void PlayUI::TestToast() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    ToastManager::Show("This is a test toast!", 1);
}

void PlayUI::TestHapticsFeedback(float intensity) { Haptics::Feedback(intensity); }
