/*
 * Works out where a level's camera stands and starts the tweens that take it there. Intro sets the
 * camera before the goals and swings it to the close-up; MoveToPlay then stops that motion and
 * goes on from the camera's current place to the play position.
 */
#include "flow/LevelCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

Vec3 LevelCamera::PreparePosition(const SceneObject* lumberjack) {
    // Shifts the close-up by the lumberjack's offset from his standard start: standing at (8.4, 0,
    // 3), he moves it by (2, 0, 2) to (8.19, 1.89, 0.2).
    return lumberjack ? kPrepareCameraPosition + (lumberjack->position() - kLumberjackStart) : kPrepareCameraPosition;
}

Vec3 LevelCamera::PlayPosition(const SceneObject* lumberjack) {
    Camera* cam = Camera::main();
    if (!lumberjack || !cam) return kPlayCameraPosition;
    const Vec3 feet = lumberjack->position();
    const float height = kPlayCameraPosition.y - kLumberjackStart.y;
    const float tanHalf = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // The ray to his feet runs this far below the view axis, which is pitched down kPlayCameraEuler.x.
    const float below = std::atan((1 - 2 * kLumberjackScreenHeight) * tanHalf);
    const float down = glm::radians(kPlayCameraEuler.x) + below;
    // The clamp, in radians, keeps the tangent positive and finite. With a 60 degree field of
    // view, below is about 13 degrees and down about 61, so a height of 8.44 puts the camera about
    // 4.67 behind his feet.
    const float back = height / std::tan(std::clamp(down, 0.1f, 1.5f));
    return {feet.x, feet.y + height, feet.z - back};
}

Vec3 LevelCamera::GoalsPosition(const std::vector<Vec3>& goals) {
    Vec3 middle(0);
    for (Vec3 g : goals) middle += g;
    // The minimum of 1 avoids a division by zero for an empty list.
    middle /= static_cast<float>(std::max<size_t>(goals.size(), 1));
    float spread = 0;
    for (Vec3 g : goals) spread = std::max(spread, glm::length(g - middle));
    // Along the play camera's view axis, 11 m off, and further by as much as the goals spread.
    const float pitch = glm::radians(kPlayCameraEuler.x);
    // Two goals 10 m apart have a spread of 5, which gives a distance of 19.
    const float distance = 11 + 1.6f * spread;
    return middle + Vec3(0, std::sin(pitch), -std::cos(pitch)) * distance;
}

void LevelCamera::Intro(SceneObject* camera, const std::vector<Vec3>& goals, Vec3 closeUp, Vec3 closeUpEuler) {
    if (!camera) return;
    if (goals.empty()) {
        camera->SetPosition(closeUp);
        camera->SetEulerAngles(closeUpEuler);
        return;
    }
    camera->SetPosition(GoalsPosition(goals));
    camera->SetEulerAngles(kPlayCameraEuler);
    auto seq = tween::Sequence();
    seq.AppendInterval(kIntroHoldSeconds);
    seq.Append(tween::Move(camera, closeUp, kIntroSwingSeconds).SetEase(Ease::InOutQuad));
    seq.Join(tween::Rotate(camera, closeUpEuler, kIntroSwingSeconds, true).SetEase(Ease::InOutQuad));
}

void LevelCamera::MoveToPlay(SceneObject* camera, const SceneObject* lumberjack, std::function<void()> arrived) {
    // Left running, the intro would compete with the new tweens for the same camera.
    tween::Kill(camera);  // the intro, wherever it has got to
    auto seq = tween::Sequence();
    // The target is computed once, here, so later steps of the lumberjack do not change it.
    seq.Append(tween::Move(camera, PlayPosition(lumberjack), kStartMoveSeconds));
    seq.Join(tween::Rotate(camera, kPlayCameraEuler, kStartMoveSeconds, true).OnComplete(std::move(arrived)));
}
