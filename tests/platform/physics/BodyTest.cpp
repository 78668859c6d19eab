// Rigid bodies and colliders on scene objects: poses in step with the physics, moves, stacks, walls.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

namespace {

// Drives bodies and colliders through scene objects in a running engine, then compares the
// objects' poses with the bodies' poses and with physics queries. Poses travel both ways: a
// dynamic body writes its pose to its object after a step, and an object moved by code hands its
// pose to the body before the next one. Most tests therefore change something between frames, run
// 0.02 s frames and look again. Heights follow from one rule: the ground's top is y = 0, so a unit
// box rests with its centre at 0.5.
constexpr float kDt = 0.02f;

struct BodyScene : ::testing::Test {
    Engine engine;

    // The ground has a collider but no Rigidbody, so it stays put under whatever lands on it. Its
    // centre is half its thickness below zero.
    SceneObject* Ground() {
        SceneObject* g = NewObject("ground");
        g->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        return g;
    }
    // Uses the collider's default size, a unit box. The position is set in the world, and a null
    // parent makes a root object.
    SceneObject* Crate(const std::string& name, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject* o = NewObject(name, parent);
        o->SetPosition(at);
        o->AddComponent<Rigidbody>();
        o->AddComponent<BoxCollider>();
        return o;
    }
};

TEST_F(BodyScene, DynamicBodyWritesItsPoseBackToItsObject) {
    Ground();
    SceneObject* c = Crate("crate", {0, 4, 0});
    engine.RunFrames(10, kDt);
    EXPECT_LT(c->position().y, 4.0f);
    // Three more seconds: the 3.5 m drop takes under one, and the rest lets the box settle.
    engine.RunFrames(150, kDt);
    EXPECT_NEAR(c->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(c->GetComponent<Rigidbody>()->position().y, c->position().y, 1e-4f);
}

TEST_F(BodyScene, CodeThatMovesADynamicObjectTeleportsItsBody) {
    Ground();
    SceneObject* c = Crate("crate", {0, 0.5f, 0});
    engine.RunFrames(20, kDt);
    // Only the object is moved here. If the body did not take this pose before the step, its write
    // back would return the crate to x = 0.
    c->SetPosition({10, 0.5f, 3});
    c->SetEulerAngles({0, 90, 0});
    engine.RunFrame(kDt);
    EXPECT_NEAR(c->position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(c->position().z, 3.0f, 1e-3f);
    EXPECT_NEAR(c->eulerAngles().y, 90.0f, 0.1f);
}

TEST_F(BodyScene, KinematicBodyFollowsItsObjectAndMovesToAPosition) {
    SceneObject* k = NewObject("platform");
    auto* rb = k->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    k->AddComponent<BoxCollider>();
    engine.RunFrame(kDt);
    k->SetPosition({2, 0, 0});  // moved by code: the body follows before the next step
    engine.RunFrame(kDt);
    EXPECT_NEAR(rb->position().x, 2.0f, 1e-5f);
    // The body's reported position could be right while its shape stayed behind; the query shows
    // that the shape came along too.
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f).size(), 1u);

    // A tween moves it just as well.
    tween::Move(k, {2, 3, 0}, 0.2f);
    // 0.24 s, a little longer than the tween's 0.2 s, so the object is at its end position.
    engine.RunFrames(12, kDt);
    EXPECT_NEAR(rb->position().y, 3.0f, 1e-4f);

    // MovePosition goes through the physics and lands the object there after the step.
    rb->MovePosition({5, 3, 0});
    // The move has been asked for but no step has run, so the object must still be at the old x.
    EXPECT_NEAR(k->position().x, 2.0f, 1e-5f);
    engine.RunFrame(kDt);
    EXPECT_NEAR(k->position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(rb->position().x, 5.0f, 1e-5f);
}

TEST_F(BodyScene, StackStandsAndFallsWhenItsLowestBoxGoes) {
    struct Case {
        const char* how;
        std::function<void(SceneObject*)> remove;
    } cases[] = {
        {"destroyed", [](SceneObject* o) { Destroy(o); }},
        {"deactivated", [](SceneObject* o) { o->SetActive(false); }},
        {"collider disabled", [](SceneObject* o) { o->GetComponent<Collider>()->SetEnabled(false); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case runs in an engine of its own, made before its objects, so no boxes of an
        // earlier case are in the way. It is this engine that is stepped, not the fixture's.
        Engine e;
        Ground();
        std::vector<SceneObject*> stack;
        for (int i = 0; i < 5; ++i) stack.push_back(Crate("box" + std::to_string(i), {0, 0.5f + i, 0}));
        e.RunFrames(150, kDt);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(stack[i]->position().y, 0.5f + i, 0.05f) << i;
        // The stack must be asleep for the test to mean much: taking the lowest box away then has
        // to wake the boxes above, or they would hang in the air.
        EXPECT_TRUE(stack[4]->GetComponent<Rigidbody>()->IsSleeping());

        c.remove(stack[0]);
        // With its collider off, the lowest box has nothing to rest on, so its body is switched
        // off as well.
        if (std::string(c.how) == "collider disabled") stack[0]->GetComponent<Rigidbody>()->SetEnabled(false);
        e.RunFrames(100, kDt);
        EXPECT_NEAR(stack[1]->position().y, 0.5f, 0.05f);
        EXPECT_NEAR(stack[4]->position().y, 3.5f, 0.08f);
    }
}

TEST_F(BodyScene, WalkerDrivenIntoAWallStopsAtIt) {
    // The lumberjack's set-up: a dynamic body with frozen rotation, a capsule on a child object,
    // turned by a rotation tween while it walks forward through MovePosition.
    Ground();
    SceneObject* wall = NewObject("wall");
    wall->SetPosition({0, 1, 4});
    wall->AddComponent<BoxCollider>()->SetSize({6, 2, 1});  // face at z = 3.5

    SceneObject* walker = NewObject("walker");
    walker->SetPosition({0, 0, 0});
    auto* rb = walker->AddComponent<Rigidbody>();
    rb->SetFreezeRotation({true, true, true});
    SceneObject* body = NewObject("body", walker);
    auto* cap = body->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.3f);
    cap->SetHeight(1.6f);
    // The capsule is 1.6 m tall with its middle at 0.8, so its foot is at the walker's origin and
    // standing on the ground reads as y = 0.
    cap->SetCenter({0, 0.8f, 0});

    struct Walk : Behaviour {
        Rigidbody* rb = nullptr;
        // Asks for 5 * 0.02 = 0.1 m ahead of where the body is now. Starting from the body's own
        // position keeps blocked steps from adding up to a distant goal behind the wall.
        void PhysicsStep() override { rb->MovePosition(rb->position() + object().forward() * 5.0f * Time::fixedDelta()); }
    };
    walker->AddComponent<Walk>()->rb = rb;
    // The tween's goal is the heading he already has; while it runs, it and the walking act on the
    // same object and must not disturb each other.
    tween::Rotate(walker, {0, 0, 0}, 0.3f, true);
    engine.RunFrames(100, kDt);  // 2 s at 5 m/s would be 10 m
    // The wall's face at 3.5 less the capsule's radius of 0.3.
    EXPECT_NEAR(walker->position().z, 3.2f, 0.05f);
    EXPECT_NEAR(walker->position().y, 0.0f, 0.05f);
    EXPECT_NEAR(walker->eulerAngles().x, 0.0f, 0.01f);

    // Turned to walk along the wall, he slides along it.
    walker->SetEulerAngles({0, 90, 0});
    // Half a second at 5 m/s is 2.5 m along +x, still beside the wall, which ends at x = 3.
    engine.RunFrames(25, kDt);
    EXPECT_GT(walker->position().x, 2.0f);
    EXPECT_NEAR(walker->position().z, 3.2f, 0.05f);

    // Stopping leaves no slide.
    walker->GetComponent<Walk>()->SetEnabled(false);
    float x = walker->position().x;
    engine.RunFrames(20, kDt);
    EXPECT_NEAR(walker->position().x, x, 0.02f);
}

TEST_F(BodyScene, SolidCollidersUnderABodyMoveWithIt) {
    Ground();
    SceneObject* cart = Crate("cart", {0, 2, 0});
    SceneObject* side = NewObject("side", cart);
    side->SetLocalPosition({2, 0, 0});
    // With no Rigidbody of its own, this collider belongs to the cart's body: the two boxes fall
    // as one though there is a 1 m gap between them.
    side->AddComponent<BoxCollider>();
    engine.RunFrames(150, kDt);
    EXPECT_NEAR(cart->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(side->position().y, 0.5f, 0.05f);
    EXPECT_EQ(side->GetComponent<Collider>()->attachedRigidbody(), cart->GetComponent<Rigidbody>());
    auto hits = Physics::OverlapSphere(side->position(), 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], side->GetComponent<Collider>());
}

TEST_F(BodyScene, KinematicChildOfAFallingBodyGoesAlong) {
    Ground();
    SceneObject* cart = Crate("cart", {0, 3, 0});
    SceneObject* flag = NewObject("flag", cart);
    flag->SetLocalPosition({0, 1, 0});
    auto* rb = flag->AddComponent<Rigidbody>();
    // The flag has its own body, so the cart's fall reaches it through the parent's transform. Its
    // sphere ends 0.3 m above the cart's top, so they do not touch.
    rb->SetIsKinematic(true);
    flag->AddComponent<SphereCollider>()->SetRadius(0.2f);
    engine.RunFrames(150, kDt);
    EXPECT_NEAR(cart->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->position().y, 1.5f, 0.05f);
    auto hits = Physics::OverlapSphere({0, 1.5f, 0}, 0.05f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->object().name(), "flag");
}

TEST_F(BodyScene, BodySwitchedBetweenKinematicAndDynamic) {
    Ground();
    SceneObject* c = Crate("crate", {0, 3, 0});
    auto* rb = c->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(c->position().y, 3.0f, 1e-5f);
    rb->SetIsKinematic(false);
    engine.RunFrames(100, kDt);
    EXPECT_NEAR(c->position().y, 0.5f, 0.05f);
}

TEST_F(BodyScene, ScaleReachesTheShapesAndZeroScaleIsSafe) {
    // A tree grows from nothing: a kinematic trunk under a root scaled 0 -> 1.
    SceneObject* tree = NewObject("tree");
    // Set before the trunk exists, so the trunk's body and shape are first made at no size at all.
    tree->SetLocalScale(Vec3(0));
    SceneObject* trunk = NewObject("trunk", tree);
    trunk->SetLocalPosition({0, 1, 0});
    trunk->AddComponent<Rigidbody>()->SetIsKinematic(true);
    trunk->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
    tween::Scale(tree, Vec3(1), 0.5f);
    engine.RunFrame(kDt);
    EXPECT_TRUE(Physics::OverlapSphere({0, 1.5f, 0}, 0.1f).empty());
    engine.RunFrames(30, kDt);
    EXPECT_EQ(Physics::OverlapSphere({0, 1.5f, 0}, 0.1f).size(), 1u);
    // Just inside the full-grown trunk's edge, which is at x = 0.5 and y = 2; a shape left a
    // little too small would be missed.
    EXPECT_EQ(Physics::OverlapSphere({0.45f, 1.9f, 0}, 0.01f).size(), 1u);
    tree->SetLocalScale({2, 2, 2});
    // Twice the point above, and outside the trunk before the doubling. No frame runs in between,
    // so the query itself must take up the new scale.
    EXPECT_EQ(Physics::OverlapSphere({0.9f, 3.8f, 0}, 0.01f).size(), 1u);
}

TEST_F(BodyScene, TheWorldGoesWithItsScene) {
    engine.world().RegisterSceneBuilder("A", [](World&) {
        NewObject("ground")->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    });
    engine.world().RegisterSceneBuilder("B", [](World&) {});
    SceneObject* kept = NewObject("kept");
    kept->SetPosition({50, 0, 0});
    kept->AddComponent<SphereCollider>();
    engine.world().DontDestroyOnLoad(kept);
    engine.world().LoadSceneNow("A");
    engine.RunFrame(kDt);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({50, 0, 0}, 0.1f).size(), 1u);
    engine.world().LoadScene("B");
    // The switch of scene is asked for, not made at once, so two frames pass before looking.
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(Physics::OverlapSphere({50, 0, 0}, 0.1f).size(), 1u);
    // Room for the kept object's world and the new scene's; worlds of scenes that are gone must
    // not pile up.
    EXPECT_LE(PhysicsSystem::Current()->worlds().size(), 2u);
}

}  // namespace
