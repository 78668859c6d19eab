// The main camera of a level: the close-up over the lumberjack's shoulder while the level waits for
// its start tap, and the play position the start move takes it to, framed so that the screen shows
// the level ahead of him rather than the empty ground behind.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class SceneObject;
}

class LevelCamera {
public:
    // Where the camera stands while the level waits, and where the start move takes it, for a
    // lumberjack standing at kLumberjackStart; a level whose lumberjack stands elsewhere moves both
    // with him.
    static constexpr platform::Vec3 kPrepareCameraPosition{6.19f, 1.89f, -1.8f};
    static constexpr platform::Vec3 kPlayCameraPosition{6.4f, 8.44f, -6.62f};
    static constexpr platform::Vec3 kPlayCameraEuler{48.064f, 0, 0};
    static constexpr platform::Vec3 kLumberjackStart{6.4f, 0, 1};
    // How far up the screen the play camera puts the lumberjack's feet (0 bottom, 1 top).
    static constexpr float kLumberjackScreenHeight = 0.3f;
    // Seconds of the start move.
    static constexpr float kStartMoveSeconds = 0.5f;

    // The close-up for a lumberjack at `lumberjack` (nullptr: at kLumberjackStart).
    static platform::Vec3 PreparePosition(const platform::SceneObject* lumberjack);
    // The play position: at the height and pitch of kPlayCameraPosition, kPlayCameraEuler, back from
    // the lumberjack so far that his feet stand kLumberjackScreenHeight up the screen of the main
    // camera (kPlayCameraPosition without a lumberjack or a camera).
    static platform::Vec3 PlayPosition(const platform::SceneObject* lumberjack);
    // The level's first sight while it waits for its start tap: the camera frames what the level
    // asks him to build (the ship, and the ladder) for kIntroHoldSeconds, then swings over
    // kIntroSwingSeconds to the close-up over the lumberjack's shoulder (`closeUp`, turned to
    // `closeUpEuler`). The start tap cuts it short wherever it is: MoveToPlay starts from there.
    static void Intro(platform::SceneObject* camera, const std::vector<platform::Vec3>& goals, platform::Vec3 closeUp,
                      platform::Vec3 closeUpEuler);
    // Where the intro frames `goals` from: above and behind their middle (along -z) at the play
    // camera's pitch, far enough back for all of them.
    static platform::Vec3 GoalsPosition(const std::vector<platform::Vec3>& goals);
    static constexpr float kIntroHoldSeconds = 0.9f;
    static constexpr float kIntroSwingSeconds = 1.3f;

    // Moves and turns `camera` into the play position over kStartMoveSeconds; `arrived` runs at the end.
    static void MoveToPlay(platform::SceneObject* camera, const platform::SceneObject* lumberjack,
                           std::function<void()> arrived);
};
