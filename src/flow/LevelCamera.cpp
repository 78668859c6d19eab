#include "flow/LevelCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

Vec3 LevelCamera::PreparePosition(const SceneObject* lumberjack) {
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
    const float back = height / std::tan(std::clamp(down, 0.1f, 1.5f));
    return {feet.x, feet.y + height, feet.z - back};
}

void LevelCamera::MoveToPlay(SceneObject* camera, const SceneObject* lumberjack, std::function<void()> arrived) {
    auto seq = tween::Sequence();
    seq.Append(tween::Move(camera, PlayPosition(lumberjack), kStartMoveSeconds));
    seq.Join(tween::Rotate(camera, kPlayCameraEuler, kStartMoveSeconds, true).OnComplete(std::move(arrived)));
}
