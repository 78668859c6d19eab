#include "player/PlayerCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Easing.h"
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

Routine PlayerCamera::DeathCloseUp(std::function<void()> then, std::function<void()> noCamera, std::optional<Vec3> from) {
    // The close-up is chosen once he has fallen, around the middle of his body as it lies. From
    // his feet, where he stood, the beast that bit him would fill the picture and the fallen
    // lumberjack would lie at its edge.
    co_await Seconds(1);
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        noCamera();
        co_return;
    }
    const Vec3 body = BodyCentre();
    if (!from) {
        tween::Move(cam, body + cam->forward() * -5.0f, 0.8f).OnComplete(std::move(then));
        co_return;
    }
    const Vec3 spot = CloseUpSpot(body, *from);
    tween::Rotate(cam, math::ToEuler(math::LookRotation(body - spot)), 0.8f, true);
    tween::Move(cam, spot, 0.8f).OnComplete(std::move(then));
}

Vec3 PlayerCamera::CloseUpSpot(Vec3 body, Vec3 from) {
    Vec3 away(body.x - from.x, 0, body.z - from.z);
    // A beast right on him: the side the play camera looks from (-z).
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : Vec3(0, 0, -1);
    const LayerMask blockers = Layers::GetMask({"Tree", "Trunk", "Obstacle", "Beast"});
    auto spotAt = [&](float yawDegrees, float pitchDegrees) {
        const float yaw = glm::radians(yawDegrees), pitch = glm::radians(pitchDegrees);
        const Vec3 dir(away.x * std::cos(yaw) - away.z * std::sin(yaw), 0, away.x * std::sin(yaw) + away.z * std::cos(yaw));
        return body + (dir * std::cos(pitch) + Vec3(0, 1, 0) * std::sin(pitch)) * kCloseUpDistance;
    };
    for (float yaw : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f}) {
        const Vec3 spot = spotAt(yaw, kCloseUpPitch);
        if (!Physics::Raycast(body, spot - body, kCloseUpDistance, blockers)) return spot;
    }
    // Hemmed in on every side: from high above, over the crowns and the trunks' tops.
    return spotAt(0, 80);
}

Vec3 PlayerCamera::BodyCentre() const {
    // The middle of the box around the drawn parts of his model, wherever the clip has put them.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    if (p_.modle)
        for (MeshRenderer* r : p_.modle->GetComponentsInChildren<MeshRenderer>()) any = r->AddWorldBounds(lo, hi) || any;
    return any ? (lo + hi) * 0.5f : p_.object().position();
}

void PlayerCamera::Escape(Vec3 /*start*/) {
    SceneObject* cam = MainCameraObject();
    if (!cam) return;
    tween::Complete(cam);
    rowing_ = true;
    swing_ = 0;
    swingFrom_ = cam->position();
    // The ray to the boat runs this far below the view axis, which keeps the camera's pitch.
    if (Camera* c = Camera::main()) {
        const float tanHalf = std::tan(glm::radians(std::clamp(c->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        const float below = std::atan((1 - 2 * kEscapeScreenHeight) * tanHalf);
        float pitch = glm::radians(cam->eulerAngles().x);
        if (pitch > glm::pi<float>()) pitch -= 2 * glm::pi<float>();
        escapeBack_ = kEscapeHeight / std::tan(std::clamp(pitch + below, 0.1f, 1.5f));
    }
}

void PlayerCamera::FollowBoat(float dt) {
    SceneObject* cam = MainCameraObject();
    if (!rowing_ || !cam) return;
    // The framing moves with the boat from the first frame, so the swing eases toward a target
    // that rows on: the boat never leaves the picture and the camera never jumps.
    const Vec3 boat = p_.object().position();
    const Vec3 framing(boat.x, boat.y + kEscapeHeight, boat.z - escapeBack_);
    swing_ += dt;
    const float t = std::min(1.0f, swing_ / kEscapeSwingSeconds);
    cam->SetPosition(swingFrom_ + (framing - swingFrom_) * Evaluate(Ease::OutQuad, t));
}
