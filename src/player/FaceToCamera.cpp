#include "player/FaceToCamera.h"

#include "flow/GameManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

AXE_COMPONENT(FaceToCamera);

void FaceToCamera::LateStep() {
    if (platform::SceneObject* cam = MainCameraObject()) object().SetRotation(cam->rotation());
}
