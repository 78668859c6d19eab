// The autopilot's eye on the beasts. It reads what a player sees of each beast (where it stands and
// looks, its view cone as drawn, the way it walks its patrol, whether it is alerted, chasing or held
// by a net) and foretells the next seconds of it: where every beast will walk and what its cone will
// cover, so that a way can be checked against them before the lumberjack takes it.
#pragma once

#include <limits>
#include <type_traits>
#include <vector>

#include "flow/GameView.h"
#include "platform/core/Math.h"
#include "platform/scene/Layers.h"

class AutoWatch {
public:
    // Seconds between two foretold poses, and how far ahead they reach.
    static constexpr float kStep = 0.1f;
    static constexpr float kHorizon = 14.0f;
    static constexpr float kNever = std::numeric_limits<float>::infinity();

    using Mode = GameView::Mode;

    struct Pose {
        platform::Vec3 position{0};
        float yaw = 0;      // degrees, 0 along +z
        bool eyes = true;   // the cone searches (not while a net holds the beast)
    };

    struct Beast {
        const GameView::Beast* seen = nullptr;  // as the view shows it this frame
        Mode mode = Mode::Patrol;
        platform::Vec3 position{0};
        float yaw = 0;
        float viewRadius = 5;
        float halfAngle = 45;              // degrees
        platform::Vec3 eyeOffset{0};       // the sensor, in the beast's own space
        platform::LayerMask obstacles = 0;
        float heldFor = 0;                 // seconds a net has held it so far
        std::vector<platform::Vec3> patrol;  // the waypoints, in walking order
        int heading = 0;                   // the waypoint it walks to
        // Future()[k] is the pose k * kStep seconds from now (patrols), foretold the first time it
        // is asked for in the frame (nothing changes the beast between the reading and the asking).
        const std::vector<Pose>& Future() const;
        mutable std::vector<Pose> future;
        mutable bool foretold = false;
        // The pose, eyes and gaze at each moment a scan looks at (t = 0, kStep, 2 kStep... summed
        // as a scan sums them), worked out once a frame, when a first walk is weighed against them.
        struct Sight {
            Pose pose;
            platform::Vec3 eye{0};
            platform::Vec3 gaze{0};
        };
        mutable std::vector<Sight> sights;
        mutable bool looked = false;
    };

    // Takes in the beasts of the running level as the view shows them (they stay in `seen` while
    // they are looked at this frame).
    void Update(double now, const std::vector<GameView::Beast>& seen);
    const std::vector<Beast>& beasts() const { return beasts_; }

    // Where the lumberjack would be t seconds from now: a view of a callable, held only for the call
    // it is passed to, so that weighing a walk allocates nothing.
    class Walk {
    public:
        template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Walk>>>
        Walk(const F& f)  // NOLINT: a view of any callable, as a function parameter takes it
            : what_(&f), call_([](const void* w, float t) { return (*static_cast<const F*>(w))(t); }) {}
        platform::Vec3 operator()(float t) const { return call_(what_, t); }

    private:
        const void* what_;
        platform::Vec3 (*call_)(const void*, float);
    };
    // The first moment in [0, until] at which the walk is in danger: inside a patrolling beast's
    // cone (as drawn, with a margin that grows with how far ahead it is foretold), or within reach
    // of a beast that hunts him (alerted or chasing, followed at its speed). kNever when none.
    float FirstDanger(const Walk& walk, float until) const;
    // Seconds of [0, until] in which the walk is in danger.
    float Exposure(const Walk& walk, float until) const;
    // Both at once, from one scan: FirstDanger and Exposure of the same walk and span.
    struct Weight {
        float first = kNever;
        float exposure = 0;
    };
    Weight Weigh(const Walk& walk, float until) const;
    // Whether a patrolling beast would see the point t seconds from now.
    bool Seen(platform::Vec3 point, float t) const;
    // Where the beast's eyes are in a pose, and the direction of a yaw.
    static platform::Vec3 EyeOf(const Beast& b, const Pose& pose);
    static platform::Vec3 DirOfYaw(float yaw);
    // Beasts alerted by or chasing the lumberjack (as the latest Update found them).
    const std::vector<const Beast*>& Hunters() const { return hunters_; }

    // Danger margins: metres beyond the drawn cone at once and per second foretold, degrees beside it.
    static constexpr float kMargin = 0.9f;
    static constexpr float kMarginPerSecond = 0.08f;
    static constexpr float kMarginAngle = 9.0f;
    // He keeps this far from every beast's body.
    static constexpr float kPersonalSpace = 1.8f;
    // A hunter closer than this is a bite about to happen.
    static constexpr float kHunterReach = 3.0f;

private:
    static Pose PoseAt(const Beast& b, float t);
    bool SeesFrom(const Beast& b, const Pose& pose, platform::Vec3 eye, platform::Vec3 gaze, platform::Vec3 point,
                  float margin) const;
    // Seen by one of these patrolling beasts, at the k-th moment of a scan (t its time).
    bool SeenBy(const std::vector<const Beast*>& watchers, platform::Vec3 point, size_t k, float t) const;
    static void LookAhead(const Beast& b);
    static void Foretell(const Beast& b);
    // Calls `danger` with every foretold moment of [0, until] at which the walk is in danger, in
    // order, until it returns false.
    template <class Danger>
    void Scan(const Walk& walk, float until, Danger&& danger) const;

    struct Held {
        GameView::Thing beast;
        double since = 0;
    };
    std::vector<Beast> beasts_;  // its elements kept from frame to frame for their lists' storage
    std::vector<const Beast*> hunters_;
    // Scan's working lists, kept for their storage (a scan never runs inside another).
    struct Chaser {
        platform::Vec3 at;
        float waits;
        float speed;
    };
    mutable std::vector<Chaser> chasers_;
    mutable std::vector<const Beast*> watchers_;
    std::vector<Held> held_;
    double now_ = 0;
};
