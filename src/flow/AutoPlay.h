// --autoplay: the game plays itself with the same finger a player would use. It taps the start
// control, steers the joystick to trees, loose wood, the ladder and the ship, lets the lumberjack
// chop and hand in, and taps the result screen's button, level after level. It only feeds touches
// into the input, so everything it does goes through the game's own input path.
#pragma once

#include <optional>

#include "platform/app/Engine.h"
#include "platform/core/Math.h"

class PlayerControl;

class AutoPlay : public platform::EngineSystem {
public:
    explicit AutoPlay(platform::Engine& engine);
    // Feeds this frame's touches (before the input takes its snapshot).
    void BeginFrame(float dt) override;

    // Turned on by --autoplay (or by tests).
    static void SetEnabled(bool on);
    static bool enabled();

    // Screen pixels of the joystick's centre; pushes go this far from it.
    static constexpr float kPushPixels = 170;

private:
    enum class Finger { Up, Down };
    // Where the lumberjack should walk now, or nothing to stand (and chop or hand in).
    std::optional<platform::Vec3> ChooseGoal(PlayerControl& player);
    void Steer(const platform::Vec3& from, std::optional<platform::Vec3> goal, float dt);
    void Tap(platform::Vec2 p);
    void Release();

    Finger finger_ = Finger::Up;
    platform::Vec2 centre_{540, 900};
    platform::Vec2 fingerAt_{0};
    int pendingReleaseFrames_ = 0;
    double nextTapTime_ = 0;
    // Getting unstuck: when the lumberjack barely moves while pushed, walk aside for a while.
    platform::Vec3 lastPos_{0};
    float stuckTime_ = 0;
    float sidestepTime_ = 0;
    float sidestepSign_ = 1;
};
