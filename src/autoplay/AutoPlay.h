// --autoplay: the game plays itself with the same finger a player would use, the way a careful player
// plays. It taps the start control, then steers the joystick along ways it finds on a map of the
// ground (AutoMap): to trees it chops by standing still, over the wood pieces they throw, to the
// ladder with the ladder's wood first and to the ship when the stack is worth the walk. It watches the
// beasts as a player sees them (AutoWatch): it takes no way that a view cone will sweep, waits out a
// patrol in a safe spot, steps on net traps that a patrol walks over, and leads a beast that has seen
// him over a net. It taps the result screen's button, level after level. It reads the game through
// its view (GameView) and only feeds touches into the input, so everything it does goes through the
// game's own input path.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/AutoMap.h"
#include "autoplay/AutoWatch.h"
#include "flow/GameView.h"
#include "platform/core/Math.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Object.h"

class AutoPlay : public platform::EngineSystem {
public:
    explicit AutoPlay(platform::Engine& engine);
    ~AutoPlay() override;
    // Feeds this frame's touches (before the input takes its snapshot).
    void BeginFrame(float dt) override;

    // Turned on by --autoplay (or by tests).
    static void SetEnabled(bool on);
    static bool enabled();

    // Screen pixels of a push from the joystick's centre: full strength, inside the 200-pixel leash so
    // the centre stays where it was pressed.
    static constexpr float kPushPixels = 196;

    // What the lumberjack is about.
    enum class Task { Stand, Chop, Pick, Ladder, Ship, Arm, Bait, Lure, Hide, Flee, Drop };
    struct Plan {
        Task task = Task::Stand;
        platform::Vec3 goal{0};     // where he walks
        float within = 0.3f;        // ...until this near, in the ground plane
        GameView::Thing object;     // the tree, piece, trap or build target
        AutoMap::Way way;           // the way to the goal (empty: straight)
        float work = 0;             // seconds he then stands there
        platform::Vec3 onward{0};   // Drop: the direction he keeps walking in past the edge; Bait: from the net to his spot
        double until = 0;           // Bait: game time he waits till
        float score = 0;
        // He turns towards the way's first leg while still moving the way he faces: this long, and
        // this far off the way when the turn is done (the off-set fades over the next half second).
        float lag = 0;
        platform::Vec3 drift{0};
    };
    // The plan being followed (for tests and the log).
    const Plan& plan() const { return plan_; }
    static const char* TaskName(Task t);

private:
    struct Reading;  // what the autopilot sees of the level this frame

    void Play(const GameView::Lumberjack& me, float dt);
    Plan Decide(const Reading& r);
    std::optional<Plan> Gather(const Reading& r);
    std::optional<Plan> Deliver(const Reading& r, bool ladder);
    std::optional<Plan> ArmTrap(const Reading& r);
    std::optional<Plan> Escape(const Reading& r);
    // Shows himself to a patrolling beast beyond a net, so that it runs into the net after him.
    std::optional<Plan> Bait(const Reading& r);
    std::optional<Plan> Hide(const Reading& r, float forSeconds);
    // The plans that use a net (Lure, Bait): the spot kLureBeyond metres past `net` along `along`
    // (flat, unit length), at his height, where the map has it within `tolerance` (looked for
    // `reach` metres about) is where he goes, by way of the net itself while it is not armed.
    // False when the map has no such spot.
    bool PastTheNet(const Reading& r, const GameView::Trap& net, platform::Vec3 along, Task task, float reach,
                    float tolerance, Plan& p) const;
    std::optional<Plan> DropOff(const Reading& r);
    // Fills in the way; false when the goal cannot be reached on his ground.
    bool Route(const Reading& r, Plan& p, float reachTolerance = 0.6f);
    // Seconds until the plan meets danger, walking its way and then standing for its work.
    float Danger(const Reading& r, const Plan& p, float extraStand = 0) const;
    float Eta(const Plan& p) const;
    // Where he would be t seconds into the plan: a callable that lives while the plan and this do.
    struct PlanWalk;
    PlanWalk WalkOf(const Plan& p) const;
    bool Arrived(const Reading& r, const Plan& p) const;
    bool StillValid(const Reading& r, const Plan& p) const;

    void Steer(const Reading& r, float dt);
    // Pushes the stick towards `dir` (world x, z) at `strength` (0 to 1 of a full push).
    void Push(platform::Vec2 dir, float strength = 1);
    void Tap(platform::Vec2 p);
    void Release();

    GameView view_;  // what he sees of the game this frame
    AutoWatch watch_;
    AutoMap map_;
    Plan plan_;
    double decidedAt_ = -1;
    // The last time there was something to do but wait.
    double busyAt_ = 0;
    // What was logged last: the task and the object's name, told again only when they change.
    Task loggedTask_ = Task::Stand;
    bool loggedHadObject_ = false;
    std::string loggedName_;
    bool logged_ = false;
    // Working lists kept for their storage: the frame's reading, Hide's goals weighed so far,
    // Gather's candidates, a walk's leg lengths.
    std::unique_ptr<Reading> reading_;
    std::vector<platform::Vec3> hideTried_;
    std::vector<Plan> options_;
    std::vector<const GameView::Piece*> nearPieces_;
    std::vector<const GameView::Tree*> nearTrees_;
    mutable std::vector<float> legs_;

    enum class Finger { Up, Down };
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
    // Drop: he has left the plateau's edge behind and keeps walking on.
    double droppingUntil_ = -1;
};
