/*
 * Makes a number rise by moving its object a little each frame in a routine, lowering the canvas
 * group's alpha near the end and then deactivating the object. The first frame must have run
 * before Fly, since it supplies the start height and the distance.
 */
#include "ui/NumberText.h"

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

AXE_COMPONENT(NumberText);

void NumberText::OnFirstFrame() {
    canvas = object().GetComponent<ui::CanvasGroup>();
    flyUpDistance = 1;
    startPosY = object().position().y;
}

void NumberText::SetText(std::string v) {
    if (numtext) numtext->SetText(std::move(v));
}

void NumberText::Fly() { StartRoutine(FlyNumber(0.6f)); }

// Separate from Fly: it tweens the object 2 units up over 1.5 s and neither fades nor hides it.
void NumberText::FlyAnimation() { tween::Move(&object(), object().position() + Vec3(0, 2, 0), 1.5f); }

Routine NumberText::FlyNumber(float duration) {
    float timer = 0;
    for (;;) {
        // Tested before the step, so the last position set is kept until the routine resumes once
        // more and hides the object.
        if (timer >= duration) {
            object().SetActive(false);
            co_return;
        }
        timer += Time::delta();
        Vec3 p = object().localPosition();
        // The height taken on the first frame is a world height, used here as a local one.
        object().SetLocalPosition({p.x, startPosY + flyUpDistance * timer / duration, p.z});
        if (timer > 0.75f * duration && canvas) canvas->alpha = 1 - (timer - 0.75f * duration) / (0.75f * duration);
        co_await EndOfFrame();
    }
}
