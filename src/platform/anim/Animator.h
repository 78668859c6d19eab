// The behaviour that plays an animation controller (AnimatorController.h) on its scene object:
// the state machine, the animation events and the keyframe tracks of the object's parts.
//
//   auto* anim = model->AddComponent<Animator>();
//   anim->controller = Resources::Load<AnimatorController>("Anim/Lumberjack");
//   anim->SetTrigger("Atk");          // the swing starts at the next animation step
//
// The animation system advances every enabled Animator in step 5 of the frame, in creation order,
// by the frame's game delta (its real delta with unscaledTime), and then writes its tracks into the
// parts. One step of `dt` seconds does, in this order:
//   1. the first transition (file order) that leaves the current state on a set trigger fires and
//      uses up that trigger; at most one trigger transition per step;
//   2. the clip time advances by dt × clip speed; every event whose time is passed fires once per
//      pass, in time order, also when the step jumps over several events or over the end of a
//      looping clip; an event at time 0 fires in the step the state is entered;
//   3. at the end of a clip with an end-of-clip transition the next state starts and takes the rest
//      of the step (up to 8 such transitions per step; the rest of the step is dropped after that).
// A transition cross-fades from the pose shown at that moment to the new state over its fade. A
// trigger transition with keepTime goes on at the clip time the old state had reached (the new
// clip may be shorter: its end then comes in this step), and fires no event of that time again.
//
// Triggers. A trigger stays set until a transition uses it, so setting it many times in a row
// gives one transition, and setting it while the controller is disabled keeps it for later. A
// trigger that no transition of the current state can use stays set and fires as soon as a state
// that can use it is reached (or until ResetTrigger). This never runs away: triggers are read once
// per step, each transition uses its trigger up, and an any-state transition does not re-enter its
// own state unless it says "self". A trigger that no transition of the controller uses at all is
// logged once as a warning and otherwise has no effect.
//
// Enabled. A disabled Animator (or one whose object is inactive) does not advance, fire events,
// use triggers or write its parts; enabling it again resumes where it stopped. It starts in the
// entry state the first time it advances. Giving it another controller starts that one afresh.
//
// Binding. Before its first step the Animator resolves the controller's parts below its object and
// checks that some behaviour of its object answers every event method (ComponentRegistry::Answers).
// A missing part or an unanswered method is logged once per controller as an error naming the
// controller file, the clip and the part or method; that track or event is dropped and the rest
// plays. Events are called with ComponentRegistry::CallOnObject on the Animator's own object.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Object.h"

namespace platform {

class AnimationSystem;

class Animator : public Behaviour {
public:
    // Most end-of-clip transitions one step takes (chains of very short clips end here).
    static constexpr int kMaxHopsPerStep = 8;
    // Most passes of a looping clip whose events one step fires; earlier passes of a longer jump
    // are skipped (a clip of 1 ms at a 0.333 s frame would otherwise fire hundreds of times).
    static constexpr int kMaxLoopPassesPerStep = 64;

    Animator();
    ~Animator() override;

    std::shared_ptr<AnimatorController> controller;
    // Plays in real time, also while the game is held (the widgets of a screen over a held game).
    bool unscaledTime = false;

    static void Declare(Fields<Animator>& f) {
        f.Field("controller", &Animator::controller)
            .Field("unscaledTime", &Animator::unscaledTime)
            .Method("SetTrigger", &Animator::SetTrigger)
            .Method("ResetTrigger", &Animator::ResetTrigger);
    }

    void SetTrigger(std::string name);
    void ResetTrigger(std::string name);
    bool IsTriggerSet(std::string_view name) const;

    // The current state's name ("" without a controller); the entry state before the first step.
    const std::string& state() const;
    bool IsInState(std::string_view name) const { return state() == name; }
    // Seconds of clip time into the current state (wrapped for looping clips).
    float stateTime() const { return static_cast<float>(time_); }
    // True while a cross-fade into the current state is under way.
    bool inTransition() const { return fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_; }

    // One animation step (the animation system calls it; does nothing while disabled), then the pose.
    void Advance(float dt);
    void ApplyPose();

    // Creation order, for the animation system.
    uint64_t serial() const { return serial_; }

    void OnCreate() override;
    void OnDestroy() override;

    // Called by a system that goes away before this Animator.
    void DetachFromSystem(AnimationSystem* system) {
        if (system_ == system) system_ = nullptr;
    }

private:
    struct Channel {
        Ref<SceneObject> part;
        bool bound = false;
        Vec3 restVector{0};
        Quat restRotation{1, 0, 0, 0};
    };
    struct Value {
        Vec3 v{0};
        Quat q{1, 0, 0, 0};
    };

    void Bind();
    void Begin(int state, float fade, bool snapshot, bool keepTime = false);
    Value Evaluate(size_t channel) const;
    Value Sample(size_t channel) const;
    bool StillRunning() const;
    // Fires the events of the current clip passed between `from` and `to` (clip seconds; from < 0
    // means the state has just begun). False when an event switched the Animator off.
    bool FireEvents(double from, double to);
    void AdvanceFade(double seconds);
    void ReportOnce(AnimatorController* c, const std::string& line, bool error);

    uint64_t serial_ = 0;
    AnimationSystem* system_ = nullptr;
    std::shared_ptr<AnimatorController> bound_;
    std::vector<Channel> channels_;
    std::vector<std::vector<char>> eventOk_;  // per clip, per event
    std::vector<std::string> triggers_;
    std::vector<std::pair<double, size_t>> due_;  // events of one step: (clip time, event index)

    bool usable_ = false;  // the bound controller passed Prepare
    bool started_ = false;
    bool advancing_ = false;
    bool stateFresh_ = true;  // events at time 0 are still to fire
    int state_ = 0;
    double time_ = 0;
    std::vector<Value> fadeFrom_;
    std::vector<Value> fadeNext_;  // the next fade's starting values, being taken
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
};

}  // namespace platform
