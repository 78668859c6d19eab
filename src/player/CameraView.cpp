/*
 * Changes the camera's field of view frame by frame in a routine.
 */
#include "player/CameraView.h"

#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(CameraView);

void CameraView::OnCreate() { mainCam = object().GetComponent<Camera>(); }

void CameraView::UpdateCameraView(float value, float delay) { StartRoutine(SetFieldOfView(value, delay)); }

Routine CameraView::SetFieldOfView(float endValue, float delay) {
    float timer = 0;
    float startValue = mainCam ? mainCam->fieldOfView : endValue;
    float offset = endValue - startValue;
    while (timer < delay) {
        timer += Time::delta();
        if (mainCam) mainCam->fieldOfView = startValue + offset * (timer / delay);
        co_await EndOfFrame();
    }
    // The last ratio can pass 1, so the exact end value is written here. A delay of 0 skips the
    // loop and lands here at once.
    if (mainCam) mainCam->fieldOfView = endValue;
}
