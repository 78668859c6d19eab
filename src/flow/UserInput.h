// Reads the first touch (or, with no touch, the left mouse button) once per frame and turns it into
// four callbacks: press started, moved, held still, released. Presses over interface widgets are
// left to the interface.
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

    // Mouse path only: a press is in progress (its start has been reported).
    bool moving = false;
    // Mouse path only: the pointer position of the previous frame.
    platform::Vec3 prevPos{0};
    // Movement in pixels below which a held mouse press counts as held still.
    float threshold = 1;

    Callback controlStart, controlMove, controlStationary, controlEnd;

private:
    void TouchPath();
    void MousePath();
};
