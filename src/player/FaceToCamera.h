// Keeps a world-space widget turned like the main camera, so it reads flat on the screen.
#pragma once

#include "platform/scene/Behaviour.h"

class FaceToCamera : public platform::Behaviour {
public:
    // In the late step, after the tweens and animations of the frame have turned the widget's
    // parents (the lumberjack turning, the camera's start swing): turned any earlier, the widget
    // would be drawn tilted by whatever turned after it.
    void LateStep() override;
    // And at once when it appears: a widget made during a frame has its first late step only in
    // the next one, and would be drawn once turned like its parent (a "+1" over his back, mirrored).
    void OnEnable() override { LateStep(); }
};
