/*
 * Flies a number from a starting height that is taken once, on the first frame or at the first
 * flight, whichever comes first. Each flight measures its rise from that height, and Rewind
 * returns to it.
 */
#include "player/NumberText.h"

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

AXE_COMPONENT(NumberText);

void NumberText::TakeStart() {
    canvas = object().GetComponent<ui::CanvasGroup>();
    flyUpDistance = 1;
    startPosY = object().localPosition().y;
    if (canvas) startAlpha_ = canvas->alpha;
    taken_ = true;
}

void NumberText::OnFirstFrame() {
    if (!taken_) TakeStart();
}

// Resets height and opacity only: it neither shows the hidden object again nor stops a flight
// under way.
void NumberText::Rewind() {
    if (!taken_) return;
    Vec3 p = object().localPosition();
    object().SetLocalPosition({p.x, startPosY, p.z});
    if (canvas) canvas->alpha = startAlpha_;
}

void NumberText::SetText(std::string v) {
    if (numtext) numtext->SetText(std::move(v));
}

void NumberText::Fly() {
    // Flown in the frame it was made (as the lumberjack does), it starts from where it stands now.
    if (!taken_) TakeStart();
    StartRoutine(FlyNumber(0.6f));
}

void NumberText::FlyAnimation() { tween::Move(&object(), object().position() + Vec3(0, 2, 0), 1.5f); }

Routine NumberText::FlyNumber(float duration) {
    float timer = 0;
    for (;;) {
        if (timer >= duration) {
            object().SetActive(false);
            co_return;
        }
        timer += Time::delta();
        Vec3 p = object().localPosition();
        // x and z are read afresh, so only the height is driven: 0.3 s into 0.6 s he stands 0.5
        // above startPosY.
        object().SetLocalPosition({p.x, startPosY + flyUpDistance * timer / duration, p.z});
        if (timer > 0.75f * duration && canvas) canvas->alpha = 1 - (timer - 0.75f * duration) / (0.75f * duration);
        co_await EndOfFrame();
    }
}
