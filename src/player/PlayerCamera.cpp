#include "player/PlayerCamera.h"

#include <limits>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenRunner.h"
#include "player/PlayerControl.h"

using namespace platform;

void PlayerCamera::RecordOffset() {
    if (SceneObject* cam = MainCameraObject()) p_.CameraOffset = p_.object().position() - cam->position();
}

void PlayerCamera::Follow() {
    if (SceneObject* cam = MainCameraObject()) cam->SetPosition(p_.object().position() - p_.CameraOffset);
}

Routine PlayerCamera::Zoom(float distance, float seconds) {
    float timer = 0;
    Ref<SceneObject> camera = MainCameraObject();
    while (timer < seconds) {
        float dt = Time::delta();
        timer += dt;
        if (camera) camera->SetPosition(camera->position() + camera->forward() * distance * (dt / seconds));
        RecordOffset();
        co_await EndOfFrame();
    }
    RecordOffset();
}

Routine PlayerCamera::DeathCloseUp(std::function<void()> then, std::function<void()> noCamera) {
    // The close-up is chosen once he has fallen: 5 m back along the view axis from the middle of his
    // body as it lies. From his feet, where he stood, the beast that bit him would fill the picture
    // and the fallen lumberjack would lie at its edge.
    co_await Seconds(1);
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        noCamera();
        co_return;
    }
    Vec3 target = BodyCentre() + cam->forward() * -5.0f;
    tween::Move(cam, target, 0.8f).OnComplete(std::move(then));
}

Vec3 PlayerCamera::BodyCentre() const {
    // The middle of the box around the drawn parts of his model, wherever the clip has put them.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    if (p_.modle)
        for (MeshRenderer* r : p_.modle->GetComponentsInChildren<MeshRenderer>()) any = r->AddWorldBounds(lo, hi) || any;
    return any ? (lo + hi) * 0.5f : p_.object().position();
}

void PlayerCamera::Escape(Vec3 start) {
    if (SceneObject* cam = MainCameraObject()) tween::Move(cam, Vec3(start.x, 6.3f, start.z - 4.7f), 0.5f);
}
