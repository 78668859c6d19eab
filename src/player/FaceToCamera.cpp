/*
 * Copies the main camera's whole rotation onto the object; without a main camera the object keeps
 * its own.
 */
#include "player/FaceToCamera.h"

#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

AXE_COMPONENT(FaceToCamera);

void FaceToCamera::LateStep() {
    if (platform::SceneObject* cam = platform::MainCameraObject()) object().SetRotation(cam->rotation());
}
