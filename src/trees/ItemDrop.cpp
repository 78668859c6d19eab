/*
 * Adds a parabolic offset to the position recorded on the first frame, and spends one frame step
 * between hops on resetting the clock and refitting the curve.
 */
#include "trees/ItemDrop.h"

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(ItemDrop);

void ItemDrop::OnFirstFrame() {
    go = &object();
    _homePos = object().position();
    CalculateAAndB();
}

void ItemDrop::CalculateAAndB() {
    // a t^2 + b t is 0 at t = 0 and t = jumpDuration, and `height` halfway.
    _a = jumpDuration > 0 ? -4 * height / (jumpDuration * jumpDuration) : 0;
    // With duration 1 and height 2, _a is -8 and _b is 8, so the offset at 0.5 is -2 + 4 = 2.
    _b = -_a * jumpDuration;
}

void ItemDrop::FrameStep() {
    if (_curTime < jumpDuration) {
        _curTime += Time::delta();
        float t = _curTime;
        _tempPos = _homePos + Vec3(0, _a * t * t + _b * t, 0);
        if (go) go->SetPosition(_tempPos);
    } else if (count >= 1) {
        _curTime = 0;
        count -= 1;
        jumpDuration /= 2;
        height /= 2;
        CalculateAAndB();
    }
}
