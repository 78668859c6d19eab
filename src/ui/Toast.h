// A short message that fades in over the interface, stays a while and fades out.
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

class Toast : public platform::Behaviour {
public:
    // Seconds for each fade, on top of the hold: a toast of 1 s is up for about 1.4 s.
    float fadeDuration = 0.2f;
    // Without it nothing fades, but the timing stays the same.
    platform::Ref<platform::ui::CanvasGroup> cg;
    platform::Ref<platform::ui::Text> toastText;

    static void Declare(platform::Fields<Toast>& f) {
        f.Field("fadeDuration", &Toast::fadeDuration).Field("cg", &Toast::cg).Field("toastText", &Toast::toastText);
    }

    // A message that came before this widget was there is shown first.
    void OnFirstFrame() override;
    void ShowToast(std::string text, float duration = 1.0f);
    // Ends the message's hold now: it fades out as it would at the end of its time.
    void Finish() { finishing_ = true; }

private:
    bool finishing_ = false;
    // Takes the text by value because the routine outlives the call that starts it; a reference
    // could dangle after the first wait.
    platform::Routine showToastCOR(std::string text, float duration);
    platform::Routine fadeInAndOut(bool fadeIn, float duration);
};
