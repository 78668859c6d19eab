// The closing screen, shown once the last layout's level is won: all the ships built, the coins
// earned over the game, and a button that goes on into the levels past the last layout.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

class EndingUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> shipsText;  // "You built all 12 ships!"
    platform::Ref<platform::ui::Text> coinsText;  // the coins earned
    platform::Ref<platform::SceneObject> goOn;    // the button on; its place is what the autopilot taps
    bool shown = false;

    static void Declare(platform::Fields<EndingUI>& f) {
        f.Field("shipsText", &EndingUI::shipsText)
            .Field("coinsText", &EndingUI::coinsText)
            .Field("goOn", &EndingUI::goOn)
            .Method("GoOn", &EndingUI::GoOn);
    }

    void OnCreate() override { object().SetActive(false); }
    // Shows the screen for `ships` ships built and `coins` coins earned.
    void Show(int ships, int coins);
    // On to the next level (the first past the last layout).
    void GoOn();
};
