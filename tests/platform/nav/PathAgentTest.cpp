// Path agents on scene objects: the mesh from marked colliders, walking around obstacles,
// following a moving target, standing and turning.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/NavSystem.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

// Runs agents in a whole engine on a 20 m square floor divided by a wall, and checks how far and
// which way they get in a known number of 0.02 s frames. The fixture marks floor and wall before a
// test begins; a test then adds an agent with its target and steps the engine. The mesh is built
// when a frame first needs it or when a scanner is told to scan, so the scene has to be arranged
// before that. Results are read from the agent's pose and reports, from the build count and from
// captured logs.
constexpr float kDt = 0.02f;

// Taking x before z makes 0 face +z and 90 face +x: a forward of (1, 0, 0) gives atan2(1, 0), a
// quarter turn. The result jumps between 180 and -180, so headings near there are compared through
// DeltaAngle.
float Yaw(const SceneObject* o) {
    Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

struct AgentScene : ::testing::Test {
    Engine engine;
    SceneObject* ground = nullptr;
    SceneObject* wall = nullptr;

    void SetUp() override {
        ground = NewObject("ground");
        // Half the 1 m thickness below zero, so the surface walked on is at y = 0.
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        ground->AddComponent<NavWalkable>();
        wall = NewObject("wall");
        // Standing on the floor from y = 0 to 2. The floor reaches z = 10 and the wall z = 6,
        // which leaves a 4 m passage at both ends.
        wall->SetPosition({0, 1, 0});
        wall->AddComponent<BoxCollider>()->SetSize({2, 2, 12});  // x in [-1, 1], z in [-6, 6]
        wall->AddComponent<NavObstacle>();
    }

    // A beast-like agent: a kinematic body with a trigger, a PathAgent and its target setter.
    PathAgent* Agent(Vec3 at, SceneObject* target) {
        SceneObject* a = NewObject("agent");
        a->SetPosition(at);
        // Gravity does not pull a kinematic body, so an agent with no way to go can be expected to
        // stay exactly where it was put, even 30 m up.
        a->AddComponent<Rigidbody>()->SetIsKinematic(true);
        a->AddComponent<SphereCollider>()->SetIsTrigger(true);
        auto* agent = a->AddComponent<PathAgent>();
        a->AddComponent<AgentTarget>()->target = target;
        return agent;
    }
    SceneObject* Target(Vec3 at) {
        SceneObject* t = NewObject("target");
        t->SetPosition(at);
        return t;
    }
    // The comparisons are strict, so a point on a face counts as outside; height is not looked at.
    static bool InWall(Vec3 p) { return std::abs(p.x) < 1.0f && std::abs(p.z) < 6.0f; }
};

TEST_F(AgentScene, WalksAroundAnObstacleToItsTarget) {
    SceneObject* target = Target({5, 0, 0});
    PathAgent* agent = Agent({-5, 0, 0}, target);
    agent->maxSpeed = 4;
    float maxStep = 0;
    Vec3 prev = agent->object().position();
    // 300 frames are 6 s, or 24 m at 4 m/s. The way round the wall's corners is at least 2 *
    // sqrt(4² + 6²) + 2, about 16.4 m, so there is time to spare.
    for (int i = 0; i < 300 && !agent->reachedEnd(); ++i) {
        engine.RunFrame(kDt);
        Vec3 p = agent->object().position();
        EXPECT_FALSE(InWall(p)) << p.x << " " << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.06f);
        maxStep = std::max(maxStep, math::DistanceXZ(p, prev));
        prev = p;
    }
    EXPECT_TRUE(agent->hasTarget());
    EXPECT_TRUE(agent->reachedEnd());
    EXPECT_TRUE(agent->pathComplete());
    EXPECT_NEAR(math::DistanceXZ(agent->object().position(), target->position()), 0.0f, 0.02f);
    // One frame at 4 m/s covers 0.08 m; a longer step would be a jump, for instance where the path
    // turns a corner.
    EXPECT_LE(maxStep, 4 * kDt + 1e-3f);
    EXPECT_NEAR(agent->remainingDistance(), 0.0f, 0.02f);
    EXPECT_EQ(NavSystem::Current()->buildCount(), 1);  // built once, when the agent first needed it
}

TEST_F(AgentScene, ReportsItsRemainingDistance) {
    PathAgent* agent = Agent({-5, 0, 0}, Target({5, 0, 0}));
    // At speed zero the agent still plans, so its distance can be compared before it has taken a
    // step.
    agent->maxSpeed = 0;
    engine.RunFrame(kDt);
    float around = NavSystem::Current()->Mesh().FindPath({-5, 0, 0}, {5, 0, 0}).length;
    EXPECT_NEAR(agent->remainingDistance(), around, 0.05f);
    // The straight line is 10 m, so more than 12 shows that the path goes round the wall.
    EXPECT_GT(agent->remainingDistance(), 12.0f);
    agent->maxSpeed = 2;
    engine.RunFrames(50, kDt);  // 1 s at 2 m/s
    EXPECT_NEAR(agent->remainingDistance(), around - 2.0f, 0.05f);
}

TEST_F(AgentScene, FollowsAMovingTargetAndReplansOnlyWhenItHasMoved) {
    // z = 8 is beyond the wall's end at z = 6, so the first plan is a straight line.
    SceneObject* target = Target({5, 0, 8});
    PathAgent* agent = Agent({-5, 0, 8}, target);
    agent->maxSpeed = 3;
    engine.RunFrames(10, kDt);
    EXPECT_EQ(agent->planCount(), 1);
    target->SetPosition({5.05f, 0, 8});  // less than 0.1 m: the plan stands
    engine.RunFrames(5, kDt);
    EXPECT_EQ(agent->planCount(), 1);
    // The target walks away along z at 1 m/s; the agent keeps up and catches it.
    for (int i = 0; i < 400; ++i) {
        Vec3 p = target->position();
        // One frame's worth of 1 m/s is 0.02 m. The 400 frames bring the target from z = 8 to
        // about z = 0, behind the wall as seen from the agent's start.
        if (p.z > -8) target->SetPosition({p.x, 0, p.z - kDt});
        engine.RunFrame(kDt);
    }
    EXPECT_GT(agent->planCount(), 5);
    // Leaves room for the 0.1 m the target may stray from the plan's end before a new plan, plus
    // its step of 0.02 m in the frame.
    EXPECT_NEAR(math::DistanceXZ(agent->object().position(), target->position()), 0.0f, 0.12f);
}

TEST_F(AgentScene, StandsAtSpeedZeroOrWithoutATarget) {
    SceneObject* target = Target({5, 0, 8});
    PathAgent* agent = Agent({-5, 0, 8}, target);
    SceneObject& a = agent->object();
    agent->maxSpeed = 0;
    // The way to the target is along +x, yaw 90, so an agent that turned while standing would show
    // it here.
    a.SetEulerAngles({0, 180, 0});
    engine.RunFrames(20, kDt);
    EXPECT_EQ(a.position(), Vec3(-5, 0, 8));
    EXPECT_NEAR(math::DeltaAngle(Yaw(&a), 180.0f), 0.0f, 1e-3f);
    EXPECT_TRUE(agent->hasTarget());

    agent->maxSpeed = 2;  // takes effect in the next frame step
    engine.RunFrame(kDt);
    EXPECT_NEAR(a.position().x, -5 + 2 * kDt, 1e-3f);

    a.GetComponent<AgentTarget>()->target = nullptr;
    Vec3 p = a.position();
    engine.RunFrames(10, kDt);
    EXPECT_FALSE(agent->hasTarget());
    EXPECT_EQ(a.position(), p);
    EXPECT_EQ(agent->remainingDistance(), 0.0f);

    // A destroyed target is no target.
    a.GetComponent<AgentTarget>()->target = target;
    // The target was set again just before, so the agent loses an object it was pointed at, not
    // one already null.
    Destroy(target);
    engine.RunFrames(3, kDt);
    EXPECT_FALSE(agent->hasTarget());
}

TEST_F(AgentScene, TurnsAtItsTurningSpeed) {
    PathAgent* agent = Agent({-5, 0, 8}, Target({5, 0, 8}));  // the way is along +x: yaw 90
    SceneObject& a = agent->object();
    a.SetEulerAngles({0, -90, 0});  // facing -x, half a turn away
    agent->maxSpeed = 1;
    agent->rotationSpeed = 100;
    engine.RunFrames(10, kDt);  // 0.2 s: 20 degrees
    // From -90 to 90 is exactly half a turn, which may go either way round; the absolute value
    // accepts both.
    EXPECT_NEAR(std::abs(math::DeltaAngle(-90, Yaw(&a))), 20.0f, 0.01f);
    agent->rotationSpeed = 500;  // at once
    engine.RunFrames(5, kDt);  // 50 degrees more
    EXPECT_NEAR(std::abs(math::DeltaAngle(-90, Yaw(&a))), 70.0f, 0.01f);
    // Thirty frames at 500 degrees a second allow 300 degrees, more than the 110 left, so the turn
    // has to stop at the heading without passing it.
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(Yaw(&a), 90.0f, 0.01f);  // and then it keeps its heading
    EXPECT_NEAR(a.eulerAngles().x, 0.0f, 1e-3f);
}

TEST_F(AgentScene, ObstaclesComeAndGoWithTheirMarkersAndRescans) {
    PathAgent* agent = Agent({-5, 0, 0}, Target({5, 0, 0}));
    agent->maxSpeed = 0;
    engine.RunFrame(kDt);
    float around = agent->remainingDistance();
    EXPECT_GT(around, 12.0f);

    wall->GetComponent<NavObstacle>()->SetEnabled(false);  // the set of markers changed: rebuilt lazily
    engine.RunFrame(kDt);
    EXPECT_NEAR(agent->remainingDistance(), 10.0f, 0.05f);
    int builds = NavSystem::Current()->buildCount();

    wall->GetComponent<NavObstacle>()->SetEnabled(true);
    wall->SetPosition({0, 1, 20});  // moved away before the mesh is built again
    engine.RunFrame(kDt);
    EXPECT_NEAR(agent->remainingDistance(), 10.0f, 0.05f);
    wall->SetPosition({0, 1, 0});  // moving alone changes nothing until a rescan
    engine.RunFrames(3, kDt);
    EXPECT_NEAR(agent->remainingDistance(), 10.0f, 0.05f);
    // Enabling the marker and moving the wall before the same frame cost one build between them,
    // and the later move cost none.
    EXPECT_EQ(NavSystem::Current()->buildCount(), builds + 1);

    auto* scanner = NewObject("nav")->AddComponent<NavScanner>();
    // Scan builds at once from where the wall stands now; the frame after it lets the agent plan
    // on the new mesh.
    EXPECT_TRUE(scanner->Scan());
    engine.RunFrame(kDt);
    EXPECT_NEAR(agent->remainingDistance(), around, 0.05f);
}

TEST_F(AgentScene, WithoutWalkableGroundAgentsStandAndItIsLogged) {
    LogCapture logs;
    ground->GetComponent<NavWalkable>()->SetEnabled(false);
    PathAgent* agent = Agent({-5, 0, 0}, Target({5, 0, 0}));
    engine.RunFrames(5, kDt);
    EXPECT_EQ(agent->object().position(), Vec3(-5, 0, 0));
    // Five frames without a mesh, yet one message: the failure must not be logged again on each
    // frame.
    EXPECT_EQ(logs.Count("NavWalkable"), 1);
    auto* scanner = NewObject("nav")->AddComponent<NavScanner>();
    EXPECT_FALSE(scanner->Scan());
    EXPECT_FALSE(scanner->lastResult().ok);
}

TEST_F(AgentScene, AnAgentFarFromTheMeshStandsAndSaysSo) {
    LogCapture logs;
    PathAgent* agent = Agent({-5, 30, 0}, Target({5, 0, 0}));
    engine.RunFrames(5, kDt);
    EXPECT_EQ(agent->object().position(), Vec3(-5, 30, 0));
    EXPECT_EQ(logs.Count("not near the navigation mesh"), 1);
    // Neither the target nor the mesh changes here, so the agent has to notice by its own position
    // that it can plan again.
    agent->object().SetPosition({-5, 0, 0});  // put back on the ground, it goes
    engine.RunFrames(5, kDt);
    EXPECT_GT(agent->object().position().x, -5.0f);
}

TEST_F(AgentScene, ScannerSettingsWiden) {
    auto* scanner = NewObject("nav")->AddComponent<NavScanner>();
    // Set before the scan, since the scan is what builds a mesh with this radius. The point asked
    // for below, x = 1.2, then lies in the strip cut away beside the wall.
    scanner->agentRadius = 1.0f;
    ASSERT_TRUE(scanner->Scan());
    auto p = NavSystem::Current()->Mesh().ClosestPoint({1.2f, 0, 0});
    ASSERT_TRUE(p);
    EXPECT_GE(p->x, 1.9f);  // the wall's face at 1 plus the wider radius
}

}  // namespace
