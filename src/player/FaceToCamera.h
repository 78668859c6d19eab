// Keeps a world-space widget turned like the main camera, so it reads flat on the screen.
#pragma once

#include "platform/scene/Behaviour.h"

class FaceToCamera : public platform::Behaviour {
public:
    void FrameStep() override;
};
