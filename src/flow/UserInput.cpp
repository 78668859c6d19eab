#include "flow/UserInput.h"

#include "platform/input/Input.h"

using platform::Input;
using platform::Touch;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

// Leaves controlStationary empty; callbacks are tested before each call, so holding still then
// reports nothing.
UserInput::UserInput(Callback s, Callback m, Callback e) : controlStart(std::move(s)), controlMove(std::move(m)), controlEnd(std::move(e)) {}

UserInput::UserInput(Callback s, Callback m, Callback st, Callback e)
    : controlStart(std::move(s)), controlMove(std::move(m)), controlStationary(std::move(st)), controlEnd(std::move(e)) {}

void UserInput::UserControl() {
    // Whoever holds the stick is read until it lets go; a free stick goes to the next press.
    if (moving)
        MousePath();
    else if (fingerId >= 0 || Input::touchCount() > 0)
        TouchPath();
    else
        MousePath();
}

void UserInput::TouchPath() {
    if (fingerId >= 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.fingerId != fingerId) continue;
            if (t.phase == TouchPhase::Began) break;  // pressed again after a release that was not polled
            fingerAt_ = t.position;
            switch (t.phase) {
                case TouchPhase::Began: break;
                case TouchPhase::Moved: Call(controlMove, t.position); break;
                case TouchPhase::Stationary: Call(controlStationary, t.position); break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    fingerId = -1;
                    Call(controlEnd, t.position);
                    break;
            }
            return;
        }
        // The finger went up while nobody polled (or the input was reset): its steer is over.
        fingerId = -1;
        Call(controlEnd, fingerAt_);
    }
    // Nobody holds the stick: the first new press outside the widgets takes it.
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.phase != TouchPhase::Began || Input::IsPointerOverWidget(t.position)) continue;
        fingerId = t.fingerId;
        fingerAt_ = t.position;
        Call(controlStart, t.position);
        return;
    }
}

void UserInput::MousePath() {
    Vec2 p2 = Input::mousePosition();
    Vec3 p(p2, 0);
    if (moving && Input::GetMouseButtonDown(0)) {
        // Pressed again after a release that was not polled: that steer is over.
        moving = false;
        Call(controlEnd, p2);
    }
    if (moving) {
        if (Input::GetMouseButton(0)) {
            if (glm::distance(p, prevPos) < threshold)
                Call(controlStationary, p2);
            else
                Call(controlMove, p2);
        } else {
            // Released, over a widget or not (or released unseen): the steer ends.
            moving = false;
            Call(controlEnd, p2);
        }
    } else if (Input::GetMouseButtonDown(0) && !Input::IsPointerOverWidget(p2)) {
        moving = true;
        Call(controlStart, p2);
        // The press frame also reports the pointer, as every held frame does.
        if (glm::distance(p, prevPos) < threshold)
            Call(controlStationary, p2);
        else
            Call(controlMove, p2);
    }
    prevPos = p;
}
