/*
 * Plays one message as a routine spread over frames: fade in, hold, fade out, then switch the
 * widget's object off until the next message.
 */
#include "ui/Toast.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "ui/ToastManager.h"

using namespace platform;

AXE_COMPONENT(Toast);

void Toast::OnFirstFrame() {
    // Taking the message also empties the slot, so it is shown once.
    if (auto waiting = ToastManager::TakeWaiting()) ShowToast(std::move(waiting->first), waiting->second);
}

void Toast::ShowToast(std::string text, float duration) {
    log::Info("toast: ", text);
    // Clears a Finish() left from an earlier message, which would cut this hold to nothing.
    finishing_ = false;
    object().SetActive(true);
    StartRoutine(showToastCOR(std::move(text), duration));
}

Routine Toast::showToastCOR(std::string text, float duration) {
    Color original = toastText ? toastText->color : Color::White();
    if (toastText) toastText->SetText(text);
    co_await fadeInAndOut(true, fadeDuration);
    float counter = 0;
    // Finish() during the fade-in takes effect only here, so the fade-in still completes.
    while (counter < duration && !finishing_) {
        counter += Time::delta();
        co_await NextFrame();
    }
    co_await fadeInAndOut(false, fadeDuration);
    if (toastText) toastText->color = original;
    object().SetActive(false);
}

Routine Toast::fadeInAndOut(bool fadeIn, float duration) {
    float from = fadeIn ? 0.0f : 1.0f;
    float to = fadeIn ? 1.0f : 0.0f;
    float counter = 0;
    while (counter < duration) {
        counter += Time::delta();
        // The counter can overshoot: 0.25 of 0.2 s gives 1.25, capped at 1 so alpha ends exactly
        // on its target.
        if (cg) cg->alpha = from + (to - from) * std::min(counter / duration, 1.0f);
        co_await NextFrame();
    }
}
