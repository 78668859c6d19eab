/*
 * Polls the pointer and reports its state through callbacks. UserControl picks the touch path
 * whenever a finger is down, otherwise the mouse path. Touches arrive with a phase, while the
 * mouse path works out its own from `moving` and `prevPos`, so it relies on being polled every
 * frame.
 */
#include "flow/UserInput.h"

#include "platform/input/Input.h"

using platform::Input;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

// Leaves controlStationary empty; callbacks are tested before each call, so holding still then
// reports nothing.
UserInput::UserInput(Callback s, Callback m, Callback e) : controlStart(std::move(s)), controlMove(std::move(m)), controlEnd(std::move(e)) {}

UserInput::UserInput(Callback s, Callback m, Callback st, Callback e)
    : controlStart(std::move(s)), controlMove(std::move(m)), controlStationary(std::move(st)), controlEnd(std::move(e)) {}

void UserInput::UserControl() {
    if (Input::touchCount() > 0)
        TouchPath();
    else
        MousePath();
}

void UserInput::TouchPath() {
    // Only the first finger in the list counts; further fingers are ignored.
    platform::Touch t = Input::GetTouch(0);
    if (Input::IsPointerOverWidget(t.position)) return;
    const Callback* cb = nullptr;
    switch (t.phase) {
        case TouchPhase::Began: cb = &controlStart; break;
        case TouchPhase::Moved: cb = &controlMove; break;
        case TouchPhase::Stationary: cb = &controlStationary; break;
        case TouchPhase::Ended: cb = &controlEnd; break;
        case TouchPhase::Canceled: break;
    }
    if (cb && *cb) (*cb)(t.position);
}

void UserInput::MousePath() {
    Vec2 p2 = Input::mousePosition();
    Vec3 p(p2, 0);
    if (Input::GetMouseButton(0)) {
        if (!Input::IsPointerOverWidget(p2)) {
            // The start is reported once per press, and the same frame goes on to report a move or
            // a hold.
            if (!moving) {
                moving = true;
                if (controlStart) controlStart(p2);
            }
            // From (10, 10), a step to (13, 14) is 5 pixels and counts as a move; one to (10.5,
            // 10) is a hold.
            if (glm::distance(p, prevPos) < threshold) {
                if (controlStationary) controlStationary(p2);
            } else if (controlMove) {
                controlMove(p2);
            }
        }
    } else if (Input::GetMouseButtonUp(0) && !Input::IsPointerOverWidget(p2)) {
        moving = false;
        if (controlEnd) controlEnd(p2);
    }
    // Updated with the button up too, so a new press is measured from the last hover position.
    prevPos = p;
}
