// A floating number that rises and fades (the wood counts over the lumberjack).
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

class NumberText : public platform::Behaviour {
public:
    platform::Ref<platform::ui::CanvasGroup> canvas;
    float flyUpDistance = 0;
    float startPosY = 0;
    platform::Ref<platform::ui::Text> numtext;

    static void Declare(platform::Fields<NumberText>& f) {
        f.Field("numtext", &NumberText::numtext).Method("Fly", &NumberText::Fly).Method("FlyAnimation", &NumberText::FlyAnimation);
    }

    void OnFirstFrame() override;
    void SetText(std::string v);
    // Rises by flyUpDistance over 0.6 s, fading from three quarters of the way, then hides.
    void Fly();
    // Back where it started from and fully opaque, to fly again.
    void Rewind();
    void FlyAnimation();

private:
    // Takes its opacity group, its rise and its starting height (its own height under its parent,
    // so that it rises from where it was placed, on a hill as on the shore).
    void TakeStart();
    platform::Routine FlyNumber(float duration);
    bool taken_ = false;
    float startAlpha_ = 1;
};
