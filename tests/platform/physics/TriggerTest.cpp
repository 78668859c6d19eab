// Trigger volumes on scene objects: which behaviours hear about overlaps, when, and what handlers
// may do while they are told.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

constexpr float kDt = 0.02f;  // one frame = one physics step

// Writes "<own object> <event> <other object>" into a shared list.
struct Recorder : Behaviour {
    // Not owned. While it is null, only the hook is called.
    std::vector<std::string>* out = nullptr;
    std::function<void(const std::string& what, Collider& other)> hook;
    void Note(const char* what, Collider& other) {
        // The line is written before the hook runs, so the event stays on record even when the
        // hook disables or destroys either object.
        if (out) out->push_back(object().name() + " " + what + " " + other.object().name());
        if (hook) hook(what, other);
    }
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }
};

// Both sides of a pair write into the one log, so a test can check the order of calls between
// objects as well as their number.
struct TriggerScene : ::testing::Test {
    Engine engine;
    std::vector<std::string> log;

    // The zone has no Rigidbody and counts as static, so it reports only against colliders that
    // belong to a body.
    SceneObject* Zone(const std::string& name, Vec3 at, float radius) {
        SceneObject* o = NewObject(name);
        o->SetPosition(at);
        auto* s = o->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        s->SetIsTrigger(true);
        o->AddComponent<Recorder>()->out = &log;
        return o;
    }
    // A kinematic mover with a solid (or trigger) box.
    SceneObject* Mover(const std::string& name, Vec3 at, bool trigger = false) {
        SceneObject* o = NewObject(name);
        o->SetPosition(at);
        // A kinematic body is not moved by gravity or contacts, so the mover stays exactly where
        // the test places it.
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* b = o->AddComponent<BoxCollider>();
        // A side of 0.5 means the box reaches 0.25 from its centre, which the overlap distances in
        // the tests build on.
        b->SetSize(Vec3(0.5f));
        b->SetIsTrigger(trigger);
        o->AddComponent<Recorder>()->out = &log;
        return o;
    }
    std::vector<std::string> Frame() {
        // Clearing first means the result holds this frame's calls only. It is returned as a copy,
        // so later frames don't alter it.
        log.clear();
        engine.RunFrame(kDt);
        return log;
    }
};

using Lines = std::vector<std::string>;

// Which side of a pair is told first follows the colliders' ages; where that is not the point, sort.
Lines Sorted(Lines l) {
    std::sort(l.begin(), l.end());
    return l;
}

TEST_F(TriggerScene, EnterOnceStayEveryStepExitOnceOnBothSides) {
    Zone("zone", {0, 0, 0}, 1);
    SceneObject* m = Mover("mover", {5, 0, 0});
    EXPECT_EQ(Frame(), Lines{});
    // The box now spans 0.55 to 1.05 along x, so it cuts the zone's surface at 1 without being
    // fully inside.
    m->SetPosition({0.8f, 0, 0});
    EXPECT_EQ(Frame(), (Lines{"zone enter mover", "mover enter zone"}));
    // The step that reports the enter reports no stay; stays begin with the following step. The
    // exit step likewise brings no stay.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(), (Lines{"zone stay mover", "mover stay zone"}));
    m->SetPosition({5, 0, 0});
    EXPECT_EQ(Frame(), (Lines{"zone exit mover", "mover exit zone"}));
    EXPECT_EQ(Frame(), Lines{});
}

TEST_F(TriggerScene, SeveralFramesStepsPerFrameEachReport) {
    Zone("zone", {0, 0, 0}, 1);
    Mover("mover", {0.5f, 0, 0});
    log.clear();
    // Frame() always advances by one step, so the engine is run directly here. The first step
    // gives the enter and the other two give a stay each.
    engine.RunFrame(3 * kDt);  // three physics steps in one frame
    EXPECT_EQ(log, (Lines{"zone enter mover", "mover enter zone", "zone stay mover", "mover stay zone",
                          "zone stay mover", "mover stay zone"}));
}

// An exit is reported when colliders part by moving or changing size, not when one side is
// switched off. The pair is forgotten in silence, so switching back on counts as a new enter, not
// a stay.
TEST_F(TriggerScene, LeavingByDisableOrDeactivationReportsNothing) {
    struct Case {
        const char* what;
        std::function<void(SceneObject* zone, SceneObject* mover)> leave, back;
    } cases[] = {
        {"collider disabled", [](SceneObject* z, SceneObject*) { z->GetComponent<Collider>()->SetEnabled(false); },
         [](SceneObject* z, SceneObject*) { z->GetComponent<Collider>()->SetEnabled(true); }},
        {"other collider disabled", [](SceneObject*, SceneObject* m) { m->GetComponent<Collider>()->SetEnabled(false); },
         [](SceneObject*, SceneObject* m) { m->GetComponent<Collider>()->SetEnabled(true); }},
        {"object deactivated", [](SceneObject*, SceneObject* m) { m->SetActive(false); },
         [](SceneObject*, SceneObject* m) { m->SetActive(true); }},
        {"rigid body disabled", [](SceneObject*, SceneObject* m) { m->GetComponent<Rigidbody>()->SetEnabled(false); },
         [](SceneObject*, SceneObject* m) { m->GetComponent<Rigidbody>()->SetEnabled(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* z = Zone("zone", {0, 0, 0}, 1);
        SceneObject* m = Mover("mover", {0.5f, 0, 0});
        // This frame takes up the enter; the next must show a stay. Without a pair already under
        // way, the silence checked afterwards would prove nothing.
        Frame();
        ASSERT_EQ(Sorted(Frame()), (Lines{"mover stay zone", "zone stay mover"}));
        c.leave(z, m);
        EXPECT_EQ(Frame(), Lines{});
        // A second quiet frame rules out an exit that arrives one step late.
        EXPECT_EQ(Frame(), Lines{});
        c.back(z, m);
        EXPECT_EQ(Sorted(Frame()), (Lines{"mover enter zone", "zone enter mover"}));
        Destroy(z);
        Destroy(m);
        // A frame passes after the destruction so that the next case starts with only its own zone
        // and mover.
        Frame();
    }
}

TEST_F(TriggerScene, EveryBehaviourOfBothObjectsIsToldEnabledOrNot) {
    Zone("zone", {0, 0, 0}, 1);
    SceneObject* m = Mover("mover", {0.5f, 0, 0});
    auto* second = m->AddComponent<Recorder>();
    second->out = &log;
    second->SetEnabled(false);
    // "mover enter zone" appears twice because the disabled second recorder is told too. Disabling
    // a behaviour does not silence it, whereas disabling the collider does.
    EXPECT_EQ(Frame(), (Lines{"zone enter mover", "mover enter zone", "mover enter zone"}));
}

// Behaviours that take only some of the calls: each hears what it takes, however many steps pass
// after the others were found to take none.
TEST_F(TriggerScene, EachBehaviourHearsTheCallsItTakesAndOnlyThose) {
    // Takes the enter only, and sits on the zone, while Stays on the mover takes the other two
    // calls. Neither object has a behaviour here for every event, apart from the mover's Recorder.
    struct Entries : Behaviour {
        int enters = 0;
        void OnTriggerEnter(Collider&) override { ++enters; }
    };
    struct Stays : Behaviour {
        int stays = 0, exits = 0;
        void OnTriggerStay(Collider&) override { ++stays; }
        void OnTriggerExit(Collider&) override { ++exits; }
    };
    SceneObject* zone = NewObject("zone");
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->SetRadius(1);
    sphere->SetIsTrigger(true);
    auto* entries = zone->AddComponent<Entries>();
    SceneObject* m = Mover("mover", {5, 0, 0});
    auto* stays = m->AddComponent<Stays>();
    for (int round = 0; round < 2; ++round) {
        m->SetPosition({0.5f, 0, 0});
        // Five frames inside give one enter and four stays, and the frame after moving out gives
        // the exit. Two rounds therefore make 2 enters, 2 * 4 = 8 stays and 2 exits.
        for (int i = 0; i < 5; ++i) Frame();
        m->SetPosition({5, 0, 0});
        Frame();
    }
    EXPECT_EQ(entries->enters, 2);
    EXPECT_EQ(stays->stays, 8);
    EXPECT_EQ(stays->exits, 2);
    // One added later, beside those that take nothing, is told from its first step.
    auto* late = zone->AddComponent<Stays>();
    m->SetPosition({0.5f, 0, 0});
    for (int i = 0; i < 4; ++i) Frame();
    // Four frames inside are one enter and three stays. The late behaviour takes no enter, so it
    // counts 3, while the older one reaches its third enter.
    EXPECT_EQ(late->stays, 3);
    EXPECT_EQ(entries->enters, 3);
}

// The table comes down to one rule: a trigger is reported when at least one of the two sides
// carries a body, and whether the other side is solid or a trigger makes no difference.
TEST_F(TriggerScene, WhatMeetsWhat) {
    struct Case {
        const char* what;
        bool zoneMoves;       // the zone carries a kinematic body
        bool otherMoves;      // the other carries a kinematic body
        bool otherTrigger;
        bool reported;
    } cases[] = {
        {"static zone, static solid", false, false, false, false},
        {"static zone, moving solid", false, true, false, true},
        {"moving zone, static solid", true, false, false, true},
        {"static zone, static trigger", false, false, true, false},
        {"static zone, moving trigger", false, true, true, true},
        {"moving zone, moving trigger", true, true, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* z = Zone("zone", {0, 0, 0}, 1);
        // Here the body joins an object that already has its collider, while the other object gets
        // its body first. Both orders must work.
        if (c.zoneMoves) z->AddComponent<Rigidbody>()->SetIsKinematic(true);
        SceneObject* o = NewObject("other");
        o->SetPosition({0.5f, 0, 0});
        if (c.otherMoves) o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* b = o->AddComponent<BoxCollider>();
        b->SetIsTrigger(c.otherTrigger);
        o->AddComponent<Recorder>()->out = &log;
        Lines expected;
        // Written in alphabetical order to match Sorted, since which side is told first is not the
        // point here.
        if (c.reported) expected = {"other enter zone", "zone enter other"};
        EXPECT_EQ(Sorted(Frame()), expected);
        Destroy(z);
        Destroy(o);
        Frame();
    }
}

TEST_F(TriggerScene, ADynamicBodyFallingThroughAZoneIsReported) {
    SceneObject* z = Zone("zone", {0, 0, 0}, 1);
    z->GetComponent<Recorder>()->out = &log;
    SceneObject* rock = NewObject("rock");
    rock->SetPosition({0, 3, 0});
    rock->AddComponent<Rigidbody>();
    // The rock has no Recorder, so each collected line comes from the zone. With radii 1 and 0.2,
    // the overlap lasts while the rock's centre is between y = 1.2 and y = -1.2.
    rock->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Lines all;
    for (int i = 0; i < 80; ++i)
        for (auto& l : Frame()) all.push_back(l);
    // Has to stop the test here, because front() and back() are undefined on an empty vector.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "zone enter rock");
    EXPECT_EQ(all.back(), "zone exit rock");
    // A single enter and a single exit show that the pair was not dropped and found again on the
    // way through.
    EXPECT_EQ(std::count(all.begin(), all.end(), "zone enter rock"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "zone exit rock"), 1);
    EXPECT_GT(std::count(all.begin(), all.end(), "zone stay rock"), 3);
}

// The child has no body of its own; its collider moves with the root's. The calls still name the
// child and go to its recorder, and the root's recorder hears nothing.
TEST_F(TriggerScene, AChildTriggerOfABodyReportsWithItsOwnObject) {
    Zone("zone", {0, 0, 0}, 1);
    SceneObject* root = Mover("root", {4, 0, 0});
    SceneObject* reach = NewObject("reach", root);
    // The root is at x = 4, so a local offset of -4 puts the child at the world origin, in the
    // middle of the zone.
    reach->SetLocalPosition({-4, 0, 0});
    reach->AddComponent<SphereCollider>()->SetIsTrigger(true);
    reach->AddComponent<Recorder>()->out = &log;
    // The reach overlaps the zone; the root's own box does not; the reach ignores its own body.
    EXPECT_EQ(Frame(), (Lines{"zone enter reach", "reach enter zone"}));
}

// All three movers overlap the zone in the first step, so the pairs with b and c are still waiting
// to be reported when the handler removes them.
TEST_F(TriggerScene, HandlersMayChangeTheSceneWhileTheyAreTold) {
    SceneObject* z = Zone("zone", {0, 0, 0}, 1);
    SceneObject* a = Mover("a", {0.5f, 0, 0});
    SceneObject* b = Mover("b", {-0.5f, 0, 0});
    SceneObject* c = Mover("c", {0, 0.5f, 0});
    // The zone's handler, told about `a` first, disables b's collider, deactivates c and makes a new
    // mover in the middle of the zone.
    z->GetComponent<Recorder>()->hook = [&](const std::string& what, Collider& other) {
        // Limits the changes to the one call about a. Otherwise the enter of d in the next frame
        // would run them again and add another mover.
        if (what == "enter" && other.object().name() == "a") {
            b->GetComponent<Collider>()->SetEnabled(false);
            c->SetActive(false);
            Mover("d", {0, 0, 0.5f});
            // Destroying is milder than disabling: a is still told of this pair, as the expected
            // lines show, and is gone by the next frame without an exit.
            Destroy(a);
        }
    };
    EXPECT_EQ(Frame(), (Lines{"zone enter a", "a enter zone"}));
    // The new mover was made while the calls were going out, so its enter comes with the next step
    // and not in the same one.
    EXPECT_EQ(Frame(), (Lines{"zone enter d", "d enter zone"}));
}

// The first of two receivers on an object switches the object off (or its collider, or the other
// object): the second receiver hears nothing of the pair.
TEST_F(TriggerScene, AReceiverSwitchedOffByTheOneBeforeItHearsNothing) {
    struct Case {
        const char* name;
        std::function<void(SceneObject* zone, SceneObject* mover)> off;
    } cases[] = {
        {"zone deactivated", [](SceneObject* z, SceneObject*) { z->SetActive(false); }},
        {"zone's collider disabled", [](SceneObject* z, SceneObject*) { z->GetComponent<Collider>()->SetEnabled(false); }},
        {"mover deactivated", [](SceneObject*, SceneObject* m) { m->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SceneObject* z = Zone("zone", {0, 0, 0}, 1);
        SceneObject* m = Mover("mover", {0.5f, 0, 0});
        auto* second = z->AddComponent<Recorder>();
        std::vector<std::string> heard;
        // The second recorder writes to its own list, because both recorders on the zone would
        // produce identical lines in the shared log.
        second->out = &heard;
        // GetComponent returns the zone's first recorder, the one made by Zone(), so the switching
        // off happens before the second recorder has its turn.
        z->GetComponent<Recorder>()->hook = [&](const std::string&, Collider&) { c.off(z, m); };
        Lines first = Frame();
        // Only the zone's line is counted. Whether the mover is told as well is left open, so the
        // whole list is not compared.
        EXPECT_EQ(std::count(first.begin(), first.end(), "zone enter mover"), 1) << c.name;
        EXPECT_TRUE(heard.empty()) << c.name;
        EXPECT_EQ(Frame(), Lines{}) << c.name;
        EXPECT_TRUE(heard.empty()) << c.name;
        Destroy(z);
        Destroy(m);
        // Run inside the loop body, while the list and the variables captured by the hook still
        // exist, so the destroyed objects get their last frame before those go out of scope.
        engine.RunFrame(kDt);
    }
}

TEST_F(TriggerScene, ColliderDestroyedByItsOwnHandlerIsSafe) {
    Zone("zone", {0, 0, 0}, 1);
    SceneObject* m = Mover("mover", {0.5f, 0, 0});
    // The zone is older and is told first, so by the time this hook runs both lines have been
    // written. The zone then gets no exit, as the collider was disabled and did not move away.
    m->GetComponent<Recorder>()->hook = [&](const std::string&, Collider&) {
        m->GetComponent<Collider>()->SetEnabled(false);
        Destroy(m);
    };
    EXPECT_EQ(Frame(), (Lines{"zone enter mover", "mover enter zone"}));
    EXPECT_EQ(Frame(), Lines{});
}

TEST_F(TriggerScene, ASolidTurnedIntoATriggerStartsReporting) {
    SceneObject* z = Zone("zone", {0, 0, 0}, 1);
    auto* zone = z->GetComponent<SphereCollider>();
    zone->SetIsTrigger(false);
    Mover("mover", {0.5f, 0, 0});
    EXPECT_EQ(Frame(), Lines{});
    // Nothing has moved, yet the overlap that was there all along must now be reported as an
    // enter.
    zone->SetIsTrigger(true);
    EXPECT_EQ(Sorted(Frame()), (Lines{"mover enter zone", "zone enter mover"}));
    EXPECT_EQ(Sorted(Frame()), (Lines{"mover stay zone", "zone stay mover"}));
    // The mover's box starts at 0.5 - 0.25 = 0.25, well inside the new radius. Changing the shape
    // must not restart the pair with an exit and an enter.
    zone->SetRadius(0.6f);  // still overlapping: the pair goes on
    EXPECT_EQ(Sorted(Frame()), (Lines{"mover stay zone", "zone stay mover"}));
    // Turning solid again ends the pair in silence, just as disabling the collider does.
    zone->SetIsTrigger(false);
    EXPECT_EQ(Frame(), Lines{});
}

TEST_F(TriggerScene, AGrowingZoneMeetsWhatItReaches) {
    SceneObject* z = Zone("zone", {0, 0, 0}, 1);
    z->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // A scale of zero leaves the sphere without any extent. It has to be accepted and meet
    // nothing, and then grow again when the scale does.
    z->SetLocalScale(Vec3(0));
    Mover("mover", {1.5f, 0, 0});
    EXPECT_EQ(Frame(), Lines{});
    z->SetLocalScale(Vec3(1));
    EXPECT_EQ(Frame(), Lines{});
    // The mover's near face is at 1.5 - 0.25 = 1.25. At scale 1 the zone reaches 1 and misses it;
    // at scale 2 it reaches 2 and overlaps.
    z->SetLocalScale(Vec3(2));
    EXPECT_EQ(Frame(), (Lines{"zone enter mover", "mover enter zone"}));
    // The scale is still 2, so the sphere now reaches 0.5 * 2 = 1, short of 1.25. Shrinking away
    // is a true parting and reports an exit on both sides.
    z->GetComponent<SphereCollider>()->SetRadius(0.5f);
    EXPECT_EQ(Frame(), (Lines{"zone exit mover", "mover exit zone"}));
}

}  // namespace
