/*
 * Writes each lifecycle call of a behaviour into one list of strings and compares it with the
 * expected sequence after whole frames. Recorders reach the list through a global pointer, which
 * the fixture sets before a test and clears after it. A test usually builds its objects, empties
 * the list with Take(), runs a frame and takes the list again, so each comparison covers only what
 * happened since the last one. Creation and enabling run while a behaviour is attached to an
 * active object; the other moments come from the frame loop or from destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Template.h"

using namespace platform;

namespace {

// Null outside a test, when Note drops the event.
std::vector<std::string>* g_events = nullptr;

// Records every lifecycle moment as "<name>:<moment>".
class Recorder : public Behaviour {
public:
    std::string label;
    // The hooks run after their moment is noted, so whatever they cause stands behind "frame" or
    // "first" in the list.
    std::function<void(Recorder&)> onFrame;
    std::function<void(Recorder&)> onFirst;
    void Note(const char* what) {
        if (g_events) g_events->push_back(label + ":" + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnFirstFrame() override {
        Note("first");
        if (onFirst) onFirst(*this);
    }
    void PhysicsStep() override { Note("physics"); }
    void FrameStep() override {
        Note("frame");
        if (onFrame) onFrame(*this);
    }
    void LateStep() override { Note("late"); }
    void OnDestroy() override { Note("destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    // Runs before the members are destroyed. events is declared after engine and so goes first;
    // with the pointer cleared, a Recorder that dies with the engine cannot write into the dead
    // vector.
    void TearDown() override { g_events = nullptr; }
    // The object owns the recorder; the pointer returned is good only until that object is
    // destroyed.
    Recorder* Make(const std::string& label, SceneObject* parent = nullptr) {
        SceneObject* o = NewObject(label, parent);
        auto r = std::make_unique<Recorder>();
        r->label = label;  // before attaching: create and enable run at once
        return static_cast<Recorder*>(o->Attach(std::move(r)));
    }
    // Leaves events empty, so a call whose result is dropped just clears what the setup recorded.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    Engine engine;
    std::vector<std::string> events;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, MomentsOfOneFrameComeInOrder) {
    Make("a");
    EXPECT_EQ(Take(), (V{"a:create", "a:enable"}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"a:first", "a:physics", "a:frame", "a:late"}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"a:physics", "a:frame", "a:late"}));
}

TEST_F(LifecycleTest, PhysicsStepsPerFrameFollowTheElapsedTime) {
    Recorder* r = Make("a");
    (void)r;
    struct Case {
        float dt;
        int frames;
        int steps;
    } cases[] = {{0.02f, 10, 10}, {0.01f, 10, 5}, {0.05f, 4, 10}, {1.0f / 60, 60, 50}, {1.0f, 1, 16}};
    for (auto& c : cases) {
        Engine e;
        std::vector<std::string> local;
        g_events = &local;
        SceneObject* o = NewObject("x");
        // The label comes too late for create and enable, which are noted with an empty name; the
        // count looks at "x:physics" alone.
        o->AddComponent<Recorder>()->label = "x";
        e.RunFrames(c.frames, c.dt);
        int steps = static_cast<int>(std::count(local.begin(), local.end(), "x:physics"));
        EXPECT_EQ(steps, c.steps) << "dt " << c.dt;  // a 1 s frame is cut to 0.333 s
        // Has to happen before the end of the pass, where local is destroyed ahead of e; anything
        // noted while e goes then lands in a list that still exists.
        g_events = &events;
    }
}

TEST_F(LifecycleTest, ObjectMadeDuringAFrameStepStartsNextFrameBeforeItsSteps) {
    Recorder* a = Make("a");
    bool made = false;
    a->onFrame = [&](Recorder&) {
        // The hook runs in every frame, so without the flag the second frame would make another b.
        if (!made) {
            made = true;
            Make("b");
        }
    };
    Take();
    engine.RunFrame(0.02f);
    // b is created and enabled on the spot but gets no late step in this frame, although that step
    // comes after its creation. Its first frame opens the next one, ahead of a's physics.
    EXPECT_EQ(Take(), (V{"a:first", "a:physics", "a:frame", "b:create", "b:enable", "a:late"}));
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"b:first", "a:physics", "b:physics", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, ObjectMadeInAFirstFrameGetsItsFirstFrameInTheSameFrame) {
    Recorder* a = Make("a");
    // Needs no flag, as a has one first frame only. b arrives while first frames are still being
    // handed out, so it gets its own at once and takes part in all the steps that follow.
    a->onFirst = [&](Recorder&) { Make("b"); };
    Take();
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"a:first", "b:create", "b:enable", "b:first", "a:physics", "b:physics", "a:frame", "b:frame",
                         "a:late", "b:late"}));
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndActivationCreatesLateOnes) {
    Recorder* p = Make("p");
    SceneObject* hidden = NewObject("h", &p->object());
    // Must come before the component is added: on an inactive object neither create nor enable
    // runs, which also leaves time to set the label.
    hidden->SetActive(false);
    auto* h = hidden->AddComponent<Recorder>();
    h->label = "h";
    Make("c", &p->object());
    Take();
    p->object().SetActive(false);
    // The parent comes before its child, and h is absent because it was never enabled.
    EXPECT_EQ(Take(), (V{"p:disable", "c:disable"}));
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Take().empty());  // inactive: no first frame, no steps
    p->object().SetActive(true);
    // Activating the parent does not lift the child's own inactive state, so h needs this call,
    // and only now is it created. c was created earlier and is just enabled again.
    hidden->SetActive(true);
    EXPECT_EQ(Take(), (V{"p:enable", "c:enable", "h:create", "h:enable"}));
    engine.RunFrame(0.02f);
    auto ev = Take();
    EXPECT_EQ(ev.front(), "p:first");
    EXPECT_NE(std::find(ev.begin(), ev.end(), "h:first"), ev.end());
}

TEST_F(LifecycleTest, DisabledBehaviourHasNoStepsButWasCreated) {
    SceneObject* o = NewObject("o");
    auto* r = new Recorder();
    r->label = "r";
    // Disabled before attaching, so that create runs without enable.
    r->SetEnabled(false);
    o->Attach(std::unique_ptr<Behaviour>(r));
    EXPECT_EQ(Take(), (V{"r:create"}));
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Take().empty());
    // The first frame was held back while the behaviour was disabled, so it comes now, after
    // enable.
    r->SetEnabled(true);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"r:enable", "r:first", "r:physics", "r:frame", "r:late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadEmpty) {
    Recorder* a = Make("a");
    Recorder* b = Make("b", &a->object());
    Ref<SceneObject> ra(&a->object());
    Ref<Recorder> rb(b);
    Make("later");
    // The request comes from inside the object's own step, so the object has to outlive the call.
    // After the frame a and b dangle, and the refs are what can still be asked.
    a->onFrame = [&](Recorder& self) { Destroy(&self.object()); };
    Take();
    engine.RunFrame(0.02f);
    auto ev = Take();
    // a and its child b still step in the frame of the request, then go at its end.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "b:late"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "b:destroy"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "a:destroy"), ev.end());
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_EQ(FindObject("a"), nullptr);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Take(), (V{"later:physics", "later:frame", "later:late"}));
}

TEST_F(LifecycleTest, DestroyingWhileTheLoopIteratesIsSafe) {
    std::vector<Recorder*> rs;
    for (int i = 0; i < 5; ++i) rs.push_back(Make("r" + std::to_string(i)));
    // r0 destroys everyone, r2 also destroys itself again: each goes once.
    rs[0]->onFrame = [&](Recorder&) {
        // Asked while the frame steps are being walked: r1 to r4 still have their steps to come
        // and must stay alive for them.
        for (auto* r : rs) Destroy(&r->object());
    };
    rs[2]->onFrame = [&](Recorder& self) { Destroy(&self.object()); };
    Take();
    engine.RunFrame(0.02f);
    auto ev = Take();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "r2:destroy"), 1);
    EXPECT_EQ(engine.world().behaviourCount(), 0u);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, TemplateInstanceRunsCreateAndEnableBeforeInstantiateReturns) {
    // Components added in the builder do not run create yet, so labels set after AddComponent are
    // in time here, unlike on an active object outside a template.
    CodeTemplate tpl("tree", [](World& w, SceneObject* parent) {
        SceneObject* root = w.NewObject("Tree", parent, false);
        root->SetLocalPosition({1, 2, 3});
        root->AddComponent<Recorder>()->label = "root";
        SceneObject* leaf = w.NewObject("Leaf", root, false);
        leaf->AddComponent<Recorder>()->label = "leaf";
        SceneObject* off = w.NewObject("Off", root, false);
        off->SetActive(false);
        off->AddComponent<Recorder>()->label = "off";
        EXPECT_TRUE(g_events->empty());  // nothing runs while the tree is being built
        return root;
    });
    SceneObject* parent = NewObject("parent");
    parent->SetLocalPosition({10, 0, 0});
    SceneObject* t = tpl.Instantiate(parent);
    // Each object gets create and enable together before the next one down the tree; the inactive
    // "off" gets neither.
    EXPECT_EQ(Take(), (V{"root:create", "root:enable", "leaf:create", "leaf:enable"}));
    EXPECT_EQ(t->localPosition(), Vec3(1, 2, 3));
    // The position set in the builder stays local to the parent given: 10 + 1 on x.
    EXPECT_EQ(t->position(), Vec3(11, 2, 3));
}

TEST_F(LifecycleTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
    engine.world().RegisterSceneBuilder("Next", [this](World&) { Make("fresh"); });
    Make("old");
    Recorder* keep = Make("keep");
    engine.world().DontDestroyOnLoad(&keep->object());
    // Only a request: old:destroy turns up after the Take() below, so the change of scene takes
    // place within RunFrame.
    engine.world().LoadScene("Next");
    Take();
    engine.RunFrame(0.02f);
    auto ev = Take();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "old:destroy"), ev.end());
    EXPECT_EQ(std::find(ev.begin(), ev.end(), "keep:destroy"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "fresh:create"), ev.end());
    EXPECT_EQ(engine.world().activeSceneName(), "Next");
    EXPECT_NE(FindObject("keep"), nullptr);
    EXPECT_NE(FindObject("fresh"), nullptr);
    EXPECT_EQ(FindObject("old"), nullptr);
}

TEST_F(LifecycleTest, AnUnknownSceneLeavesTheCurrentOneAsItWas) {
    engine.world().RegisterSceneBuilder("Here", [this](World&) { Make("resident"); });
    ASSERT_TRUE(engine.world().LoadSceneNow("Here"));
    // Answers for names without a registered builder; returning null means that there is no such
    // scene.
    engine.world().SetSceneLoader([](const std::string&) -> World::SceneBuild { return nullptr; });
    engine.world().LoadScene("ShopScene");
    engine.RunFrame(0.02f);
    EXPECT_EQ(engine.world().activeSceneName(), "Here");
    EXPECT_NE(FindObject("resident"), nullptr);
    // The immediate form reports the failure through its result, while the deferred one shows it
    // only by the scene staying the same.
    EXPECT_FALSE(engine.world().LoadSceneNow("ShopScene"));
}

TEST_F(LifecycleTest, SingletonRefClearsWhenItsObjectDies) {
    // Static, so it outlives the engine and the object it points to, and must read as empty once
    // that object is gone.
    static Ref<Recorder> instance;
    instance = Make("single");
    EXPECT_TRUE(instance);
    Destroy(&instance->object());
    EXPECT_TRUE(instance);  // until the end of the frame
    engine.RunFrame(0.02f);
    EXPECT_FALSE(instance);
    EXPECT_EQ(instance.get(), nullptr);
}

}  // namespace
