// Reads the touches (or, with no touch, the left mouse button) once per frame and turns the finger
// that holds the stick into four callbacks: press started, moved, held still, released.
//
// The stick belongs to one pointer from its press to its release: a press that lands outside the
// interface widgets takes it, and only that finger (or the mouse) moves it. Its release or
// cancellation always ends it, wherever it happens (over a button too); other fingers never move it,
// and when it ends, a finger still resting on the screen does not take over: a new steer starts only
// with a new press.
#pragma once

#include <functional>

#include "platform/core/Math.h"

class UserInput {
public:
    using Callback = std::function<void(platform::Vec2)>;

    UserInput(Callback controlStart, Callback controlMove, Callback controlEnd);
    UserInput(Callback controlStart, Callback controlMove, Callback controlStationary, Callback controlEnd);

    // One poll of the touches or the mouse.
    void UserControl();

    // Mouse path only: the mouse holds the stick (its start has been reported).
    bool moving = false;
    // Mouse path only: the pointer position of the previous frame.
    platform::Vec3 prevPos{0};
    // Movement in pixels below which a held mouse press counts as held still.
    float threshold = 1;
    // Touch path only: the finger that holds the stick, or -1.
    int fingerId = -1;

    Callback controlStart, controlMove, controlStationary, controlEnd;

private:
    void TouchPath();
    void MousePath();
    static void Call(const Callback& cb, platform::Vec2 p) {
        if (cb) cb(p);
    }

    platform::Vec2 fingerAt_{0};  // where the stick's finger was last seen
};
