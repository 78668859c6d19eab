// The result screen: a coin reward and the next level on success, a retry on failure.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

class ResultUI : public platform::Behaviour {
public:
    platform::Ref<platform::SceneObject> successPanel;
    platform::Ref<platform::SceneObject> failPanel;
    platform::Ref<platform::SceneObject> failMask;
    platform::Ref<platform::ui::Text> rewardText;
    // Shown instead of the reward's row (rewardText's parent) when a level won before pays nothing.
    platform::Ref<platform::ui::Text> replayedText;
    int reward = 0;
    // The result shown, for the report: 1 won, 0 lost, -1 none yet.
    int shown = -1;
    // The next control pays once: a second press would pay the reward again.
    bool nextPressed = false;
    // The reward is in the money and saved already (with the win): the next control's coin flight
    // only shows it arriving.
    bool rewardKept = false;

    static void Declare(platform::Fields<ResultUI>& f) {
        f.Field("successPanel", &ResultUI::successPanel)
            .Field("failPanel", &ResultUI::failPanel)
            .Field("failMask", &ResultUI::failMask)
            .Field("rewardText", &ResultUI::rewardText)
            .Field("replayedText", &ResultUI::replayedText)
            .Method("Next", &ResultUI::Next)
            .Method("Retry", &ResultUI::Retry);
    }

    void OnFirstFrame() override;
    // Shows the result; a win with the reward it paid (`kept`: in the money and saved already, so
    // the next control's coin flight only shows it arriving).
    void ShowResult(bool isSuccess, int paid = 0, bool kept = false);
    void SuccessPanel();
    // Changes the reward shown; a level won before pays none, and says so plainly.
    void SetReward(int amount);
    void Next();
    void Retry();

private:
    void ShowReward();
    void FailPanel();
    void Next_();
};
