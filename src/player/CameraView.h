// On the main camera: animates its field of view to a new value, linearly over a given time.
#pragma once

#include "platform/render/Camera.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class CameraView : public platform::Behaviour {
public:
    platform::Ref<platform::Camera> mainCam;

    void OnCreate() override;
    // Toward `value` degrees over `delay` seconds; running changes are not stopped.
    void UpdateCameraView(float value, float delay);

private:
    platform::Routine SetFieldOfView(float endValue, float delay);
};
