// Net traps: their points, arming by the lumberjack's step, catching a beast, letting it go and
// reappearing unarmed elsewhere; the standing net and the net over a held beast in his way.
#include <gtest/gtest.h>

#include "BeastScene.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace beasts {
namespace {

struct Points {
    Points(int n) {
        spawner = NewObject("Traps")->AddComponent<TrapSpawner>();
        for (int i = 0; i < n; ++i) {
            SceneObject* p = NewObject(std::string(1, static_cast<char>('A' + i)), &spawner->object());
            all.push_back(p);
            spawner->trapBirthPoint.emplace_back(p);
        }
    }
    std::vector<SceneObject*> Free() const {
        std::vector<SceneObject*> out;
        for (auto& r : spawner->trapBirthPoint) out.push_back(r.get());
        return out;
    }
    TrapSpawner* spawner = nullptr;
    std::vector<SceneObject*> all;
};

TEST(TrapPoints, TheFirstPlacementTakesTheFirstPointAndAMoveAnyOtherFreeOne) {
    Engine engine;
    int toB = 0;
    for (int run = 0; run < 400; ++run) {
        Points p(3);
        SceneObject *a = p.all[0], *b = p.all[1], *c = p.all[2];
        ASSERT_EQ(p.spawner->GetPoint(), a);
        ASSERT_EQ(p.Free(), (std::vector<SceneObject*>{b, c}));
        SceneObject* next = p.spawner->GetPoint(a);
        ASSERT_TRUE(next == b || next == c);
        // The point left goes to the end of the free list.
        ASSERT_EQ(p.Free(), (std::vector<SceneObject*>{next == b ? c : b, a}));
        toB += next == b;
        Destroy(&p.spawner->object());
    }
    // Each of the two with chance one half.
    EXPECT_GT(toB, 150);
    EXPECT_LT(toB, 250);
}

TEST(TrapPoints, WithOnePointTheTrapStaysAndThePointIsFreeAgain) {
    Engine engine;
    Points p(1);
    SceneObject* only = p.all[0];
    EXPECT_EQ(p.spawner->GetPoint(), only);
    EXPECT_FALSE(p.spawner->IsRenew());
    for (int move = 0; move < 3; ++move) {
        EXPECT_EQ(p.spawner->GetPoint(only), only);
        EXPECT_EQ(p.Free(), std::vector<SceneObject*>{only});
        EXPECT_TRUE(p.spawner->IsRenew());
    }
}

TEST(TrapPoints, MoreTrapsThanPointsLeaveTheExtraTrapWhereTheLevelPutIt) {
    Engine engine;
    Points p(0);
    LogCapture log;
    EXPECT_EQ(p.spawner->GetPoint(), nullptr);
    EXPECT_EQ(log.Count("no free trap point left"), 1);
}

using TrapLife = BeastScene;

TEST_F(TrapLife, ArmedByTheLumberjackItCatchesTheNextBeastThenReappearsUnarmedElsewhere) {
    // A beast walking back and forth through point A; the trap's other point is B.
    BeastBase* beast = Beast({0, 0, 0}, {{0, 0, 10}});
    TrapNet* trap = Trap({{0, 0, 4}, {6, 0, -6}});
    SceneObject& t = trap->object();
    engine.RunFrame(0.02f);
    ASSERT_TRUE(trap->parent);
    SceneObject* a = trap->currentPoint.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "Point1");
    EXPECT_LT(glm::length(t.position() - Vec3(0, 0, 4)), 1e-4f);

    // Appearing: it grows in over half a second; then it is ready with the template's radius.
    Run(0.2f);
    EXPECT_GT(t.localScale().x, 0.05f);
    EXPECT_LT(t.localScale().x, 0.95f);
    Run(0.4f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1);
    const float radius = trap->trapStartRadius;
    EXPECT_FLOAT_EQ(radius, 0.6f);
    EXPECT_FLOAT_EQ(trap->sphere->radius(), radius);
    EXPECT_TRUE(trap->sphere->enabled());
    EXPECT_FALSE(trap->isStartTrap);
    EXPECT_FALSE(trap->net->activeSelf());
    EXPECT_FALSE(trap->captureNetwork->activeSelf());
    EXPECT_FALSE(trap->networkAnima->enabled());
    EXPECT_TRUE(trap->btnButtom->activeSelf() && trap->btnUp->activeSelf());
    EXPECT_EQ(trap->parent->trapBirthPoint.size(), 1u);

    // An unarmed trap lets a beast walk through.
    ASSERT_TRUE(RunUntil([&] { return beast->object().position().z > 8; }, 6));
    EXPECT_FALSE(beast->isInTrap);
    EXPECT_FALSE(trap->isStartTrap);

    // The lumberjack steps on it: a click, the touch animation, twice the radius.
    Place({0, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return trap->isStartTrap; }, 0.2f));
    EXPECT_FLOAT_EQ(trap->sphere->radius(), 2 * radius);
    EXPECT_EQ(audio->srcSfx->clip(), audio->button);
    // The clip's event swaps the button for the standing net.
    Run(0.7f);
    EXPECT_EQ(trap->animator->state(), "Armed");
    EXPECT_FALSE(trap->btnButtom->activeSelf() || trap->btnUp->activeSelf());
    EXPECT_TRUE(trap->net->activeSelf());
    // Stepping on it again changes nothing.
    Place({20, 0, 20});
    Run(0.2f);
    Place({0, 0, 4});
    Run(0.2f);
    EXPECT_FLOAT_EQ(trap->sphere->radius(), 2 * radius);
    Place({20, 0, 20});

    // The beast comes back through it and is caught: the net drops half a metre in front of its
    // body, at the body's height.
    ASSERT_TRUE(RunUntil([&] { return beast->isInTrap; }, 8));
    SceneObject* body = beast->object().FindChild("BeastBody");
    const Vec3 expected = body->position() + body->forward() * 0.5f;
    EXPECT_LT(glm::length(trap->captureNetwork->position() - expected), 1e-3f);
    EXPECT_NEAR(trap->captureNetwork->position().y, body->position().y, 1e-4f);
    EXPECT_TRUE(trap->captureNetwork->activeSelf());
    EXPECT_TRUE(trap->networkAnima->enabled());
    EXPECT_FALSE(trap->net->activeSelf());
    EXPECT_FALSE(trap->sphere->enabled());
    EXPECT_TRUE(trap->isStartTrap);
    EXPECT_FLOAT_EQ(trap->sphere->radius(), 2 * radius);  // undone only when it has reappeared

    // Ten seconds later the beast goes and the capture net shrinks away in half a second.
    ASSERT_TRUE(RunUntil([&] { return !beast->isInTrap; }, 10.2f));
    Run(0.25f);
    EXPECT_GT(trap->captureNetwork->localScale().x, 0.05f);
    EXPECT_LT(trap->captureNetwork->localScale().x, 0.95f);
    Run(0.3f);

    // Then the trap is on the other point, unarmed and growing in; A is free again.
    EXPECT_EQ(trap->currentPoint.get()->name(), "Point2");
    EXPECT_LT(glm::length(t.position() - Vec3(6, 0, -6)), 1e-4f);
    ASSERT_EQ(trap->parent->trapBirthPoint.size(), 1u);
    EXPECT_EQ(trap->parent->trapBirthPoint[0].get(), a);
    EXPECT_FALSE(trap->isStartTrap);
    EXPECT_LT(t.localScale().x, 0.5f);
    EXPECT_TRUE(trap->btnButtom->activeSelf() && trap->btnUp->activeSelf());
    EXPECT_FALSE(trap->captureNetwork->activeSelf());
    EXPECT_EQ(trap->captureNetwork->localScale(), Vec3(1));
    EXPECT_EQ(trap->captureNetwork->localPosition(), Vec3(0));
    EXPECT_FALSE(trap->networkAnima->enabled());
    EXPECT_FALSE(trap->sphere->enabled());
    Run(0.5f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1);
    EXPECT_TRUE(trap->sphere->enabled());
    EXPECT_FLOAT_EQ(trap->sphere->radius(), radius);
}

TEST_F(TrapLife, AnArmedNetAndTheBeastItHoldsStopHimLikeARockAndNeverShoveHimAside) {
    TrapNet* trap = Trap({{0, 0, 4}});
    Run(0.6f);
    auto walk = [&](Vec2 dir) {
        gm->joystick.m_fRockerValue = 1;
        gm->joystick.m_vRockerDirection = dir;
    };
    auto stand = [&] {
        gm->joystick.m_fRockerValue = 0;
        gm->joystick.m_vRockerDirection = Vec2(0);
    };
    auto at = [&] { return player->object().position(); };
    // Walks `dir` for `seconds`; the nearest he came to `what` in the ground plane.
    auto nearest = [&](Vec2 dir, float seconds, const std::function<Vec3()>& what) {
        walk(dir);
        float closest = 1e9f;
        for (float t = 0; t < seconds; t += 0.02f) {
            engine.RunFrame(0.02f);
            closest = std::min(closest, math::DistanceXZ(at(), what()));
        }
        stand();
        return closest;
    };

    // He arms it by stepping on it and stays while the net comes up round him: it leaves him be.
    const Vec3 onIt(0.2f, 0, 4);
    Place(onIt);
    ASSERT_TRUE(RunUntil([&] { return trap->isStartTrap; }, 0.3f));
    Run(1.0f);
    ASSERT_TRUE(trap->net->activeSelf());
    EXPECT_LT(math::DistanceXZ(at(), onIt), 0.02f) << "the net coming up shoved him";
    // Off it, and at it again facing it: it stops him at its edge (0.55 m round, he 0.3 m), as a rock
    // would, give or take what one step at a run presses in.
    Place({0, 0, 1});
    player->object().SetEulerAngles({0, 0, 0});
    Run(0.1f);
    EXPECT_GT(nearest({0, 1}, 2.0f, [] { return Vec3(0, 0, 4); }), 0.55f + 0.3f - 0.15f) << "he walked into the net";

    // A beast walks in and is caught while he stands far off.
    Place({20, 0, 20});
    Run(0.1f);
    BeastBase* beast = Beast({0, 0, 12}, {{0, 0, -4}});
    ASSERT_TRUE(RunUntil([&] { return beast->isInTrap; }, 10));
    SceneObject* body = beast->object().FindChild("BeastBody");
    auto centre = [&] { return body->position(); };
    // Beside it, inside the net over it: the net leaves him be.
    const Vec3 beside = centre() + body->right() * 0.9f;
    Place(Vec3(beside.x, 0, beside.z));
    Run(1.0f);
    EXPECT_LT(math::DistanceXZ(at(), beside), 0.02f) << "the net over the beast shoved him";
    // Off it, and at it again facing it: it stops him at the net, nowhere near the beast's body.
    const Vec3 off = centre() + body->right() * 3.0f;
    Place(Vec3(off.x, 0, off.z));
    player->object().SetRotation(math::LookRotation(-body->right()));
    Run(0.1f);
    const Vec2 in = glm::normalize(Vec2(-body->right().x, -body->right().z));
    EXPECT_GT(nearest(in, 2.0f, centre), 1.2f) << "he walked into the beast the net holds";
    ASSERT_TRUE(beast->isInTrap);
}

// An armed trap's net sways as it stands, and what stops him stands still through its sway, as a rock
// does (so that nothing that maps it sees it move).
TEST_F(TrapLife, AStandingNetSwaysWhileWhatStopsHimStandsStill) {
    TrapNet* trap = Trap({{0, 0, 4}});
    Run(0.6f);
    Place({0.2f, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return trap->isStartTrap; }, 0.3f));
    Run(1.0f);  // the net is up and he stays on it
    Place({0, 0, 0});
    Run(0.2f);
    SceneObject* block = trap->net->FindChild("Block");
    SceneObject* drawn = trap->net->FindChild("Sway");
    ASSERT_TRUE(block && drawn);
    auto* solid = block->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(solid && solid->isBound());
    const ColliderGeometry stood = solid->worldGeometry();
    float swayed = 0;
    for (float t = 0; t < 2.0f; t += 0.02f) {
        engine.RunFrame(0.02f);
        swayed = std::max(swayed, glm::angle(drawn->rotation() * glm::inverse(trap->object().rotation())));
        const ColliderGeometry now = solid->worldGeometry();
        EXPECT_EQ(now.center, stood.center);
        EXPECT_EQ(now.rotation, stood.rotation);
    }
    EXPECT_GT(glm::degrees(swayed), 2.0f) << "the net did not sway";
}

TEST_F(TrapLife, ABeastCaughtAtTheVeryStepNeverHasTheStandingNetOverIt) {
    BeastBase* beast = Beast({0, 0, 0});
    TrapNet* trap = Trap({{0, 0, 2.3f}});  // doubled, it reaches the beast's front
    Run(0.6f);
    Place({0, 0, 2.3f});
    ASSERT_TRUE(RunUntil([&] { return beast->isInTrap; }, 0.3f));
    for (int frame = 0; frame < 30; ++frame) {  // past the clip's event
        engine.RunFrame(0.02f);
        ASSERT_FALSE(trap->net->activeSelf()) << "frame " << frame;
    }
    EXPECT_TRUE(trap->captureNetwork->activeSelf());
    // Nor is it standing on the trap once that has reappeared.
    Place({20, 0, 20});
    Run(11.2f);
    ASSERT_FALSE(beast->isInTrap);
    EXPECT_FALSE(trap->isStartTrap);
    EXPECT_FALSE(trap->net->activeSelf());
    EXPECT_TRUE(trap->btnButtom->activeSelf() && trap->btnUp->activeSelf());
}

TEST_F(TrapLife, ATrapArmedNextToABeastHeldByAnotherOneLeavesItAlone) {
    BeastBase* beast = Beast({0, 0, 0});
    TrapNet* holding = Trap({{8, 0, 8}});
    TrapNet* beside = Trap({{1.6f, 0, 0}});  // 0.55 m from the beast's side: reached once doubled
    Run(0.6f);
    beast->InTrap(holding);
    Place({1.6f, 0, 0.2f});
    ASSERT_TRUE(RunUntil([&] { return beside->isStartTrap; }, 0.3f));
    Run(0.5f);
    // Closing over a beast that another trap holds would leave this one shut for good.
    EXPECT_TRUE(beside->sphere->enabled());
    EXPECT_FALSE(beside->captureNetwork->activeSelf());
    EXPECT_TRUE(beside->isStartTrap);
}

}  // namespace
}  // namespace beasts
