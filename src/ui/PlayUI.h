// The heads-up display of the play scene: level and money, the money icon coins fly to, the tip shown
// until play starts, a next button and the progress bar.
#pragma once

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ProgressControl.h"

class PlayUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> tipText;
    platform::Ref<platform::ui::Text> coinText;
    platform::Ref<platform::ui::Text> levelText;
    platform::Ref<platform::ui::Image> moneyIcon;
    platform::Ref<platform::ui::Button> nextButton;
    platform::Ref<platform::ui::Button> shopButton;  // the title's way to the shop, gone with the tip
    platform::Ref<platform::Animator> coinTextAnim;
    platform::Ref<ProgressControl> progress;

    static void Declare(platform::Fields<PlayUI>& f);

    // Money (short form) and "Level " + the level number.
    void UpdateUI(int curLevel = 1);
    platform::Vec3 CollectMoneyPosition() const;
    void ShowTip(std::string v = "");
    void HideTip();
    void ShowNextButton();
    void HideNextButton();
    void ShowProgress();
    void HideProgress();
    void UpgradeProgress(int value);
    // The money counter's pulse.
    void BlowCoinText();
    void TestFlyMoney();
    void TestToast();
    void TestHapticsFeedback(float intensity);
};
