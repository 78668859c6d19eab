// The main camera as it goes with the lumberjack: during play it keeps its offset from him, while
// beasts hold him it backs away and comes back, when he has fallen it closes up on his body, and when
// he rows away it looks after his boat.
#pragma once

#include <functional>
#include <optional>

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
    // 1 s after the bite, the close-up on the fallen body; `then` runs when the camera gets there
    // (at once without a camera). Bitten by a beast at `from`, the camera takes the side of his body
    // away from the beast, kCloseUpDistance metres off and kCloseUpPitch degrees up, turned as far
    // as it must (up to 90 degrees either way) for no trunk, rock or beast to stand between it and
    // him, or else looks down from above; without one it backs 5 m along its view axis.
    platform::Routine DeathCloseUp(std::function<void()> then, std::function<void()> noCamera,
                                   std::optional<platform::Vec3> from = std::nullopt);
    static constexpr float kCloseUpDistance = 5.5f;
    static constexpr float kCloseUpPitch = 45.0f;
    // Where the close-up looks from for a body at `body` bitten from `from`, and the way it looks.
    static platform::Vec3 CloseUpSpot(platform::Vec3 body, platform::Vec3 from);
    // The shot of the boat leaving from `start`: the camera swings over kEscapeSwingSeconds to a
    // framing above and behind the boat and then goes with it, so the boat stays in the picture
    // until the result comes up and after.
    void Escape(platform::Vec3 start);
    // Keeps the escape's framing on the boat (every late step while he rows away).
    void FollowBoat(float dt);
    static constexpr float kEscapeSwingSeconds = 0.5f;
    // The framing of the boat: the camera's height over the water (metres), and how far up the
    // screen the boat sits (0 bottom, 1 top): low, so the result card leaves it in sight.
    static constexpr float kEscapeHeight = 10.0f;
    static constexpr float kEscapeScreenHeight = 0.2f;

private:
    // World centre of his model's drawn parts (his own position when nothing is drawn).
    platform::Vec3 BodyCentre() const;

    PlayerControl& p_;
    bool rowing_ = false;
    float swing_ = 0;            // seconds of the escape's swing so far
    platform::Vec3 swingFrom_{0};  // where the camera stood when the escape began
    float escapeBack_ = 4.7f;      // metres behind the boat (along -z) that put it kEscapeScreenHeight up
};
