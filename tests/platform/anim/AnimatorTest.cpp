#include <gtest/gtest.h>

#include "AnimProbe.h"
#include "platform/core/Log.h"

using namespace platform;

AXE_COMPONENT(AnimProbe);

namespace {

// ---------------------------------------------------------------- triggers

TEST_F(AnimTest, ATriggerSetManyTimesInARowGivesOneTransition) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    AnimProbe& probe = ProbeOf(m);
    engine.RunFrame(0.02f);
    EXPECT_EQ(anim.state(), "Idle");

    // The lumberjack asks for the swing in every physics step of a frame.
    for (int i = 0; i < 5; ++i) anim.SetTrigger("Atk");
    engine.RunFrame(0.02f);
    EXPECT_EQ(anim.state(), "Atk");
    EXPECT_FALSE(anim.IsTriggerSet("Atk"));
    EXPECT_EQ(probe.Count("SlashStart"), 1);  // at time 0: in the frame the state begins

    engine.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_EQ(probe.Count("SlashStart"), 1);
    EXPECT_EQ(probe.Count("Feeling"), 1);
    EXPECT_EQ(probe.Count("SlashEnd"), 1);
}

TEST_F(AnimTest, ATriggerNoTransitionOfTheStateCanUseStaysSetForALaterState) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    AnimProbe& probe = ProbeOf(m);
    anim.SetTrigger("Atk");
    engine.RunFrame(0.1f);
    ASSERT_EQ(anim.state(), "Atk");

    // "Atk" from any state does not re-enter "Atk": the request waits for the swing to end, then
    // gives exactly one more swing.
    anim.SetTrigger("Atk");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Atk");
    EXPECT_TRUE(anim.IsTriggerSet("Atk"));
    EXPECT_EQ(probe.Count("SlashStart"), 1);

    // "Idle" has no transition from "Atk" or "Idle" (only "Walk" uses it): it stays set, harmlessly.
    anim.SetTrigger("Idle");
    engine.RunSeconds(3.0f, 0.1f);
    EXPECT_EQ(probe.Count("SlashStart"), 2);
    EXPECT_EQ(probe.Count("SlashEnd"), 2);
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_FALSE(anim.IsTriggerSet("Atk"));
    EXPECT_TRUE(anim.IsTriggerSet("Idle"));

    // It is used as soon as a state that can use it is reached: Walk -> Idle at once.
    anim.SetTrigger("Walk");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Walk");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_FALSE(anim.IsTriggerSet("Idle"));

    anim.SetTrigger("Walk");
    anim.ResetTrigger("Walk");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Idle");
}

TEST_F(AnimTest, ATriggerNoTransitionUsesIsLoggedOnceAndChangesNothing) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    LogCapture log;
    anim.SetTrigger("Jump");
    anim.SetTrigger("Jump");
    engine.RunFrames(3, 0.1f);
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_EQ(log.Count("no transition uses the trigger \"Jump\""), 1);
    EXPECT_EQ(log.Count("Machine.json"), 1);
}

// ---------------------------------------------------------------- events

struct EventTiming {
    float dt;
    std::vector<std::pair<const char*, int64_t>> frames;  // method -> frame it fires in
};

TEST_F(AnimTest, EventsFireOnceInTheFrameThatReachesTheirTime) {
    // A 1 s clip with events at 0, 0.25, 0.5, 0.75 and 1; frames of 0.1 s end at 0.1, 0.2, ...
    // and frames of 0.3 s at 0.3, 0.6, 0.9, 1.2. A frame ending on a marked time fires it.
    const EventTiming cases[] = {
        {0.1f, {{"Start", 1}, {"Quarter", 3}, {"Half", 5}, {"ThreeQuarters", 8}, {"End", 10}}},
        {0.3f, {{"Start", 1}, {"Quarter", 1}, {"Half", 2}, {"ThreeQuarters", 3}, {"End", 4}}},
        {0.02f, {{"Start", 1}, {"Quarter", 13}, {"Half", 25}, {"ThreeQuarters", 38}, {"End", 50}}},
    };
    for (const EventTiming& c : cases) {
        SCOPED_TRACE(c.dt);
        Engine local;  // a fresh frame count for each case
        SceneObject* m = Model("Anim/Events");
        local.RunFrames(80, c.dt);
        const AnimProbe& probe = ProbeOf(m);
        for (auto& [method, frame] : c.frames)
            EXPECT_EQ(probe.Frames(method), std::vector<int64_t>{frame}) << method;
        EXPECT_EQ(probe.Methods(),
                  (std::vector<std::string>{"Start", "Quarter", "Half", "ThreeQuarters", "End"}));
    }
}

TEST_F(AnimTest, ALoopingClipFiresItsEventsInEveryPassEvenWhenOneFrameSpansSeveral) {
    // "Spin" lasts 0.1 s and loops: Tick at 0, Tock at 0.05.
    struct Case {
        float dt;
        int frames;
        int ticks, tocks;  // passes started and half-passes reached
    };
    const Case cases[] = {
        {0.02f, 50, 11, 10},  // 1.0 s: Tick at 0, 0.1, ..., 1.0
        {0.333f, 3, 10, 10},  // 0.999 s: three or four passes in every frame
        {0.07f, 10, 8, 7},    // 0.7 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Engine local;
        SceneObject* m = Model("Anim/Loop");
        local.RunFrames(c.frames, c.dt);
        const AnimProbe& probe = ProbeOf(m);
        EXPECT_EQ(probe.Count("Tick"), c.ticks);
        EXPECT_EQ(probe.Count("Tock"), c.tocks);
        // Always in time order: Tick, Tock, Tick, Tock, ...
        std::vector<std::string> methods = probe.Methods();
        for (size_t i = 0; i < methods.size(); ++i) EXPECT_EQ(methods[i], i % 2 == 0 ? "Tick" : "Tock") << i;
    }
}

TEST_F(AnimTest, EventsAreCalledOnEveryBehaviourOfTheAnimatedObjectThatAnswers) {
    SceneObject* m = Model("Anim/Events");
    auto* second = m->AddComponent<AnimProbe>();
    SceneObject* other = NewObject("Other");
    auto* elsewhere = other->AddComponent<AnimProbe>();
    engine.RunFrames(12, 0.1f);
    EXPECT_EQ(ProbeOf(m).Count("Half"), 1);
    EXPECT_EQ(second->Count("Half"), 1);
    EXPECT_EQ(elsewhere->Count("Half"), 0);
}

// ---------------------------------------------------------------- transitions

TEST_F(AnimTest, AnyStateTransitionsLeaveEveryStateButDoNotRestartTheirOwnUnlessAllowed) {
    for (const char* start : {"Idle", "Walk", "Atk", "Roar"}) {
        SCOPED_TRACE(start);
        SceneObject* m = Model("Anim/Machine");
        Animator& anim = AnimOf(m);
        if (std::string(start) != "Idle") anim.SetTrigger(start);
        engine.RunFrame(0.05f);
        ASSERT_EQ(anim.state(), start);
        anim.SetTrigger("Die");
        engine.RunFrame(0.05f);
        EXPECT_EQ(anim.state(), "Die");
        Destroy(m);
        engine.RunFrame(0);
    }

    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    AnimProbe& probe = ProbeOf(m);
    anim.SetTrigger("Die");
    engine.RunFrame(0.3f);
    anim.SetTrigger("Die");  // already dying: the clip is not started again
    engine.RunSeconds(2.0f, 0.1f);
    EXPECT_EQ(anim.state(), "Die");
    EXPECT_EQ(probe.Count("PlayerDie"), 1);
    EXPECT_TRUE(anim.IsTriggerSet("Die"));
    // Left set, it would take the model straight back from any other state.
    anim.ResetTrigger("Die");

    // "Hit" is marked "self": each request starts the clip over.
    anim.SetTrigger("Hit");
    engine.RunFrame(0.1f);
    anim.SetTrigger("Hit");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Hit");
    EXPECT_EQ(probe.Count("HitStart"), 2);
    EXPECT_NEAR(anim.stateTime(), 0.1f, 1e-4f);
}

TEST_F(AnimTest, EndOfClipTransitionsHandOverTheRestOfTheFrame) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    AnimProbe& probe = ProbeOf(m);
    anim.SetTrigger("Atk");
    engine.RunFrame(0.3f);
    EXPECT_EQ(anim.state(), "Atk");
    EXPECT_NEAR(anim.stateTime(), 0.3f, 1e-5f);
    engine.RunFrame(0.3f);  // the 0.5 s swing ends 0.1 s into this frame
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_NEAR(anim.stateTime(), 0.1f, 1e-5f);
    EXPECT_EQ(probe.Count("SlashEnd"), 1);  // the event at the very end of the clip

    // A looping clip with an end-of-clip transition plays once, then moves on.
    anim.SetTrigger("Roar");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Roar");
    engine.RunFrame(0.2f);
    EXPECT_EQ(anim.state(), "Roar");
    engine.RunFrame(0.2f);  // 0.5 s in a 0.4 s clip
    EXPECT_EQ(anim.state(), "Walk");
    EXPECT_NEAR(anim.stateTime(), 0.1f, 1e-5f);
    EXPECT_EQ(probe.Count("RoarStart"), 1);
}

TEST_F(AnimTest, ChainsOfVeryShortClipsAndLoopsEndWithinTheStep) {
    LogCapture log;
    SceneObject* m = Model("Anim/Chain");
    // A and B last 1 ms each and hand over to each other: a step plays A, then 8 transitions
    // (B, A, B, ..., A), and leaves the next one for the following step.
    static_assert(Animator::kMaxHopsPerStep == 8);
    engine.RunFrame(0.3f);
    EXPECT_EQ(ProbeOf(m).Count("Tick"), 5);
    EXPECT_EQ(AnimOf(m).state(), "A");
    EXPECT_EQ(log.Count("end-of-clip transitions due in one step"), 1);
    engine.RunFrame(0.3f);  // B, A, B, A, B, A, B, A
    EXPECT_EQ(ProbeOf(m).Count("Tick"), 9);

    SceneObject* l = Model("Anim/Loop");
    AnimOf(l).SetTrigger("Faster");  // into a looping clip of 1 ms with an event in every pass
    engine.RunFrame(0.3f);
    EXPECT_EQ(AnimOf(l).state(), "Blur");
    int ticks = ProbeOf(l).Count("Tick");
    EXPECT_GE(ticks, Animator::kMaxLoopPassesPerStep);
    EXPECT_LE(ticks, Animator::kMaxLoopPassesPerStep + 1);
    EXPECT_EQ(log.Count("looped more than"), 1);
}

// ---------------------------------------------------------------- enabled

TEST_F(AnimTest, ADisabledControllerNeitherAdvancesNorFiresNorUsesTriggersAndResumesWhenEnabled) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    AnimProbe& probe = ProbeOf(m);
    anim.SetEnabled(false);
    anim.SetTrigger("Atk");
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(anim.state(), "Idle");  // the entry state, before it has ever run
    EXPECT_TRUE(anim.IsTriggerSet("Atk"));
    EXPECT_TRUE(probe.calls.empty());

    anim.SetEnabled(true);
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "Atk");
    engine.RunFrame(0.1f);  // 0.2 s into the swing, before Feeling at 0.25
    anim.SetEnabled(false);
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(anim.state(), "Atk");
    EXPECT_NEAR(anim.stateTime(), 0.2f, 1e-5f);
    EXPECT_EQ(probe.Methods(), std::vector<std::string>{"SlashStart"});

    anim.SetEnabled(true);
    engine.RunFrame(0.1f);
    EXPECT_EQ(probe.Methods(), (std::vector<std::string>{"SlashStart", "Feeling"}));
    EXPECT_NEAR(anim.stateTime(), 0.3f, 1e-5f);

    // An inactive object counts as switched off too.
    m->SetActive(false);
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(anim.stateTime(), 0.3f, 1e-5f);
    m->SetActive(true);
    engine.RunFrames(2, 0.1f);
    EXPECT_EQ(probe.Count("SlashEnd"), 1);
    EXPECT_EQ(anim.state(), "Idle");
}

TEST_F(AnimTest, AnEventThatSwitchesTheControllerOffStopsTheStepThere) {
    // Beat: Quarter at 0.25 switches the Animator off (through the probe), Half at 0.5 waits.
    std::string error;
    auto c = AnimatorController::Parse(R"({
        "entry": "Beat",
        "clips": {"Beat": {"length": 1, "events": [
            {"time": 0.25, "method": "SwitchOff"}, {"time": 0.5, "method": "Half"}]}},
        "states": {"Beat": "Beat"}})",
                                       "inline.json", error);
    ASSERT_TRUE(c) << error;
    SceneObject* m = Model("Anim/Events");
    Animator& anim = AnimOf(m);
    anim.controller = c;
    engine.RunFrame(0.3f);
    EXPECT_EQ(ProbeOf(m).Methods(), std::vector<std::string>{"SwitchOff"});
    EXPECT_FALSE(anim.enabled());
    EXPECT_NEAR(anim.stateTime(), 0.25f, 1e-5f);
    anim.SetEnabled(true);
    engine.RunFrame(0.3f);
    EXPECT_EQ(ProbeOf(m).Methods(), (std::vector<std::string>{"SwitchOff", "Half"}));
}

// A trigger transition that keeps the clip time goes on where the old state was: what has played
// does not fire again, what is still to come fires once, and the new clip's end leads on.
TEST_F(AnimTest, ATransitionKeepingTheClipTimeGoesOnWhereTheOldStateWas) {
    std::string error;
    auto c = AnimatorController::Parse(R"({
        "entry": "Idle",
        "clips": {
            "Idle": {"length": 1, "loop": true},
            "Swing": {"length": 0.5, "events": [{"time": 0, "method": "SlashStart"}, {"time": 0.25, "method": "Feeling"},
                                                 {"time": 0.45, "method": "SlashEnd"}]},
            "SwingRun": {"length": 0.5, "events": [{"time": 0, "method": "SlashStart"}, {"time": 0.25, "method": "Feeling"},
                                                    {"time": 0.45, "method": "SlashEnd"}]}},
        "states": {"Idle": "Idle", "Atk": "Swing", "AtkRun": "SwingRun"},
        "transitions": [
            {"from": "Idle", "trigger": "Atk", "to": "Atk"},
            {"from": "Atk", "trigger": "Run", "to": "AtkRun", "keepTime": true},
            {"from": "Atk", "to": "Idle"},
            {"from": "AtkRun", "to": "Idle"}]})",
                                       "inline.json", error);
    ASSERT_TRUE(c) << error;
    SceneObject* m = Model("Anim/Events");
    Animator& anim = AnimOf(m);
    anim.controller = c;
    anim.SetTrigger("Atk");
    engine.RunFrames(3, 0.1f);  // 0.3 s into the swing: it has landed its blow
    ASSERT_EQ(anim.state(), "Atk");
    anim.SetTrigger("Run");
    engine.RunFrame(0.1f);
    EXPECT_EQ(anim.state(), "AtkRun");
    EXPECT_NEAR(anim.stateTime(), 0.4f, 1e-5f);
    engine.RunFrames(3, 0.1f);
    EXPECT_EQ(anim.state(), "Idle");
    EXPECT_EQ(ProbeOf(m).Methods(), (std::vector<std::string>{"SlashStart", "Feeling", "SlashEnd"}));
}

TEST_F(AnimTest, AnotherControllerStartsAfreshInItsEntryState) {
    SceneObject* m = Model("Anim/Machine");
    Animator& anim = AnimOf(m);
    anim.SetTrigger("Walk");
    engine.RunFrame(0.1f);
    ASSERT_EQ(anim.state(), "Walk");
    anim.controller = Resources::Load<AnimatorController>("Anim/Events");
    EXPECT_EQ(anim.state(), "Beat");
    engine.RunFrame(0.1f);
    EXPECT_EQ(ProbeOf(m).Methods(), std::vector<std::string>{"Start"});
    EXPECT_NEAR(anim.stateTime(), 0.1f, 1e-5f);
}

TEST_F(AnimTest, AnimatorsAdvanceInTheOrderTheyWereCreated) {
    // "First" is made inactive, so its Animator starts taking part only when it is activated,
    // after "Second" has; it still goes first.
    SceneObject* first = NewObject("First");
    first->SetActive(false);
    first->AddComponent<Animator>()->controller = Resources::Load<AnimatorController>("Anim/Events");
    first->AddComponent<AnimProbe>();
    Model("Anim/Events", "Second");
    Model("Anim/Events", "Third");
    first->SetActive(true);
    engine.RunFrame(0.1f);
    EXPECT_EQ(AnimProbe::journal, (std::vector<std::string>{"First:Start", "Second:Start", "Third:Start"}));
}

// ---------------------------------------------------------------- tracks

TEST_F(AnimTest, TracksMoveTurnAndScaleTheParts) {
    SceneObject* m = Model("Anim/Pose");
    SceneObject* arm = m->FindChild("Body/ArmL");
    SceneObject* body = m->FindChild("Body");
    body->SetLocalScale(Vec3(3));  // no clip animates it: the Animator leaves it alone

    engine.RunFrame(0.25f);
    EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(arm->localScale().x, 1.25f, 1e-5f);
    EXPECT_NEAR(body->localPosition().z, 0.15625f, 1e-5f);  // smooth: 3u² - 2u³ at u = 0.25

    engine.RunFrame(0.25f);
    EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(body->localPosition().z, 0.5f, 1e-5f);
    // Rotation keys (0, 0, 0) -> (90, 90, 0) meet halfway along the quaternion arc, not at the
    // Euler angles (45, 45, 0).
    Quat half = math::Slerp(Quat(1, 0, 0, 0), math::FromEuler({90, 90, 0}), 0.5f);
    Vec3 f = math::ForwardOf(arm->localRotation());
    Vec3 want = math::ForwardOf(half);
    EXPECT_NEAR(f.x, want.x, 1e-4f);
    EXPECT_NEAR(f.y, want.y, 1e-4f);
    EXPECT_NEAR(f.z, want.z, 1e-4f);
    EXPECT_GT(math::Angle(f, math::ForwardOf(math::FromEuler({45, 45, 0}))), 5.0f);
    EXPECT_EQ(body->localScale(), Vec3(3));

    engine.RunFrames(4, 0.25f);  // the clip holds its last pose
    EXPECT_NEAR(arm->localPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(arm->localScale().z, 2.0f, 1e-5f);
    f = math::ForwardOf(arm->localRotation());
    want = math::ForwardOf(math::FromEuler({90, 90, 0}));
    EXPECT_NEAR(math::Angle(f, want), 0.0f, 0.05f);
}

TEST_F(AnimTest, ATransitionCrossFadesFromTheShownPoseBackToTheRestPose) {
    SceneObject* m = Model("Anim/Pose");
    SceneObject* arm = m->FindChild("Body/ArmL");
    arm->SetLocalPosition({0.5f, 0, 0});  // its rest value for x; the clip keys it to 0
    engine.RunFrame(0.25f);
    engine.RunFrame(0.25f);
    ASSERT_NEAR(arm->localPosition().y, 1.0f, 1e-5f);
    ASSERT_NEAR(arm->localPosition().x, 0.0f, 1e-5f);

    // "Rest" animates nothing, so the arm returns to where it was when the Animator bound, over
    // the transition's 0.2 s fade.
    AnimOf(m).SetTrigger("Drop");
    engine.RunFrame(0.1f);
    EXPECT_EQ(AnimOf(m).state(), "Rest");
    EXPECT_TRUE(AnimOf(m).inTransition());
    EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(arm->localPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(arm->localScale().x, 1.25f, 1e-5f);
    engine.RunFrame(0.1f);
    EXPECT_FALSE(AnimOf(m).inTransition());
    EXPECT_NEAR(arm->localPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(arm->localScale().x, 1.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(math::ForwardOf(arm->localRotation()), {0, 0, 1}), 0.0f, 0.05f);
}

TEST_F(AnimTest, ADisabledControllerLeavesThePartsWhereTheyAre) {
    SceneObject* m = Model("Anim/Pose");
    SceneObject* arm = m->FindChild("Body/ArmL");
    engine.RunFrame(0.25f);
    AnimOf(m).SetEnabled(false);
    arm->SetLocalPosition({0, 7, 0});
    engine.RunFrames(3, 0.25f);
    EXPECT_EQ(arm->localPosition(), Vec3(0, 7, 0));
}

}  // namespace
