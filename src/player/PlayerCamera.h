// The main camera as it goes with the lumberjack: during play it keeps its offset from him, while
// beasts hold him it backs away and comes back, when he has fallen it closes up on his body, and when
// he rows away it looks after his boat.
#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/routine/Routine.h"

class PlayerControl;

class PlayerCamera {
public:
    // The camera backs away this far (metres) over this long while beasts hold him.
    static constexpr float kLockZoomDistance = 3.5f;
    static constexpr float kLockZoomSeconds = 1.5f;

    explicit PlayerCamera(PlayerControl& owner) : p_(owner) {}

    // Takes the camera's offset from him as it stands now (CameraOffset).
    void RecordOffset();
    // Keeps the offset (every late step of play).
    void Follow();
    // Moves the camera `distance` metres along its view axis over `seconds` (negative: back away).
    platform::Routine Zoom(float distance, float seconds);
    // 1 s after the bite, the close-up on the fallen body, 5 m back along the view axis; `then` runs
    // when the camera gets there (at once without a camera).
    platform::Routine DeathCloseUp(std::function<void()> then, std::function<void()> noCamera);
    // The shot of the boat leaving from `start`.
    void Escape(platform::Vec3 start);

private:
    // World centre of his model's drawn parts (his own position when nothing is drawn).
    platform::Vec3 BodyCentre() const;

    PlayerControl& p_;
};
