// The autopilot on small levels made in code, with the game's own lumberjack, beast, tree and ladder:
// the cones it keeps out of are the ones the beasts see with, and the decisions of a careful player
// (no tree whose chopping a patrol would walk in on, the ladder as soon as the stack builds it, a way
// round the net he has armed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "autoplay/AutoMap.h"
#include "autoplay/AutoPlay.h"
#include "autoplay/AutoWatch.h"
#include "beasts/BeastScene.h"
#include "flow/GameView.h"
#include "platform/core/Time.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "trees/Tree.h"

namespace {

using namespace platform;

class Autopilot : public beasts::BeastScene {
protected:
    void SetUp() override {
        BeastScene::SetUp();
        Place({0, 0, 0});
        player->object().SetEulerAngles({0, 0, 0});
        player->InitValue(20);
        autoplay = engine.GetSystem<AutoPlay>();
        ASSERT_TRUE(autoplay);
    }
    void TearDown() override {
        AutoPlay::SetEnabled(false);
        BeastScene::TearDown();
    }

    // A tree of the game's own template (five sections), standing at `at`.
    Tree* PlaceTree(Vec3 at) {
        SceneObject* o = Resources::Load<Template>("Items/TreeHeight")->Instantiate(nullptr);
        EXPECT_TRUE(o) << Resources::LastError();
        o->SetPosition(at);
        return o->GetComponent<Tree>();
    }
    // He carries `pieces` on his back.
    void Carry(int pieces) {
        for (int i = 0; i < pieces; ++i) player->AddWood(nullptr);
    }
    // The plan the autopilot takes on its first look at the level.
    const AutoPlay::Plan& Decide() {
        engine.RunFrame(0.02f);  // everything's first frame
        AutoPlay::SetEnabled(true);
        engine.RunFrame(0.02f);
        return autoplay->plan();
    }

    AutoPlay* autoplay = nullptr;
};

// Wherever a beast's own cone sees the lumberjack's body, the autopilot's model of it sees him too:
// a way it takes is never in sight. The model's margins stay near the cone, leaving the rest of the
// ground to walk on.
TEST_F(Autopilot, ItsModelSeesWhereverTheBeastsOwnConeSees) {
    BeastBase* beast = Beast({0, 0, 10});
    FieldOfView* eyes = beast->object().GetComponentInChildren<FieldOfView>();
    ASSERT_TRUE(eyes);
    Place({20, 0, -20});
    engine.RunFrame(0.02f);
    gm->gp = GamePhase::Prepare;  // the beast stands and takes no notice of the probe

    // A second body of his size on his layer, moved about the beast.
    SceneObject* probe = NewObject("PlayerBody");
    probe->SetLayer(player->object().layer());
    auto* capsule = probe->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});

    GameView view;
    GameView::Read(view);
    ASSERT_EQ(view.beasts.size(), 1u);
    AutoWatch watch;
    watch.Update(0, view.beasts);

    const Vec3 eye = eyes->object().position();
    const float facing = std::atan2(eyes->object().forward().x, eyes->object().forward().z) * math::kRad2Deg;
    int seen = 0, seenWide = 0;
    for (float off = -60; off <= 60; off += 2.5f)
        for (float d = 0.5f; d <= eyes->viewRadius + 1; d += 0.25f) {
            const float yaw = (facing + off) * math::kDeg2Rad;
            const Vec3 at(eye.x + std::sin(yaw) * d, 0, eye.z + std::cos(yaw) * d);
            probe->SetPosition(at);
            eyes->FindVisibleTargets();
            bool gameSees = false;
            for (const auto& t : eyes->visibleTargets) gameSees = gameSees || t.get() == probe;
            if (!gameSees) continue;
            ++seen;
            if (std::abs(off) >= eyes->viewAngle * 0.5f - 5) ++seenWide;
            EXPECT_TRUE(watch.Seen(at, 0)) << "the beast sees him " << d << " m out, " << off
                                           << " degrees off its gaze, and the autopilot thinks him hidden";
        }
    ASSERT_GT(seen, 100);
    ASSERT_GT(seenWide, 5) << "no point near the edge of the cone was tried";

    // He keeps clear of the cone by most of a metre beyond its reach and some degrees beside its
    // edges (his body is 0.3 m round).
    const float reach = eyes->viewRadius + 0.3f, half = eyes->viewAngle * 0.5f;
    struct Near {
        const char* what;
        float off, d;
    } margins[] = {{"just beyond its reach", 0, reach + 0.2f},
                   {"most of a metre beyond its reach", 10, reach + 0.7f},
                   {"beside its edge", half + 3, 3},
                   {"a little further beside its edge", -(half + 6), 4}};
    for (const Near& c : margins) {
        const float yaw = (facing + c.off) * math::kDeg2Rad;
        EXPECT_TRUE(watch.Seen({eye.x + std::sin(yaw) * c.d, 0, eye.z + std::cos(yaw) * c.d}, 0)) << c.what;
    }

    struct Far {
        const char* what;
        float off, d;
    } clear[] = {{"behind it", 180, 4}, {"well to its side", 90, 4}, {"far beyond its reach", 0, eyes->viewRadius + 3}};
    for (const Far& c : clear) {
        const float yaw = (facing + c.off) * math::kDeg2Rad;
        EXPECT_FALSE(watch.Seen({eye.x + std::sin(yaw) * c.d, 0, eye.z + std::cos(yaw) * c.d}, 0)) << c.what;
    }
}

// A beast that has spotted him is run from at once, from the first moment of its alert; with the
// ship's last wood on his back and the ship near, he hands it in and rows away instead.
struct Hunted {
    const char* what;
    bool chasing;  // past the alert
    int carried;   // of the four pieces the ship lacks
    AutoPlay::Task task;
};
void PrintTo(const Hunted& c, std::ostream* os) { *os << c.what; }

class Hunt : public Autopilot, public ::testing::WithParamInterface<Hunted> {};

TEST_P(Hunt, ABeastAfterHimIsRunFromUnlessTheStackCompletesTheShip) {
    const Hunted& c = GetParam();
    SceneObject* ship = Resources::Load<Template>("Targets/Ship")->Instantiate(nullptr);
    ASSERT_TRUE(ship) << Resources::LastError();
    ship->SetPosition({-4, 0, 0});
    ship->GetComponent<TargetShip>()->InitValue(4);
    PlaceTree({2, 0, 2});
    BeastBase* beast = Beast({0, 0, 9});
    Carry(c.carried);
    beast->FindPlayer(player);  // its view area saw him
    if (c.chasing) {
        ASSERT_TRUE(RunUntil([&] { return beast->isFind; }, 2));
    }
    Place({0, 0, 0});  // where he stood (the lock turned him round)
    const AutoPlay::Plan& plan = Decide();
    EXPECT_EQ(AutoPlay::TaskName(plan.task), std::string(AutoPlay::TaskName(c.task)));
}

INSTANTIATE_TEST_SUITE_P(Beasts, Hunt,
                         ::testing::Values(Hunted{"alerted", false, 0, AutoPlay::Task::Flee},
                                           Hunted{"chasing", true, 0, AutoPlay::Task::Flee},
                                           Hunted{"alerted, the ship's last wood on his back", false, 4, AutoPlay::Task::Ship}),
                         [](const auto& info) {
                             return std::string(info.param.chasing ? "Chasing" : "Alerted") +
                                    (info.param.carried ? "WithTheShipsLastWood" : "");
                         });

// What the autopilot foretells of a beast after him is never later than the beast itself: the
// moment it comes within reach of him as he stands, half a second into its alert.
TEST_F(Autopilot, AHunterIsForetoldNoLaterThanItComes) {
    Place({0, 0, 5});
    BeastBase* beast = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return beast->isSense; }, 1));
    Run(0.5f);
    ASSERT_TRUE(beast->isSense);
    GameView view;
    GameView::Read(view);
    AutoWatch watch;
    watch.Update(Time::time(), view.beasts);
    const Vec3 me = player->object().position();
    const float foretold = watch.FirstDanger([me](float) { return me; }, AutoWatch::kHorizon);
    const double from = Time::time();
    ASSERT_TRUE(RunUntil([&] { return math::DistanceXZ(beast->object().position(), me) < AutoWatch::kHunterReach; }, 5));
    const float came = static_cast<float>(Time::time() - from);
    EXPECT_LE(foretold, came + AutoWatch::kStep) << "it came after " << came << " s";
    EXPECT_GT(foretold, 0.2f);
}

// A beast a net holds has its eyes shut for the net's ten seconds, counted from when the autopilot
// saw it caught: held eight seconds, it looks again two seconds later.
TEST_F(Autopilot, ANetsBeastIsForetoldToLookAgainWhenItGetsFree) {
    BeastBase* beast = Beast({0, 0, 0});
    TrapNet* trap = Trap({{8, 0, 8}});
    ASSERT_TRUE(trap);
    beast->InTrap(trap);
    GameView view;
    AutoWatch watch;
    for (int second = 0; second <= 8; ++second) {
        GameView::Read(view);
        watch.Update(Time::time(), view.beasts);
        if (second < 8) Run(1);
    }
    ASSERT_TRUE(beast->isInTrap);
    const Vec3 ahead = beast->object().position() + beast->object().forward() * 4.0f;
    EXPECT_FALSE(watch.Seen(ahead, 1.0f)) << "still held";
    EXPECT_TRUE(watch.Seen(ahead, 2.5f)) << "free again";
    EXPECT_TRUE(RunUntil([&] { return !beast->isInTrap; }, 2.5f));
}

// The map follows the level: a rock that goes (a felled tree, a trunk that grows back) opens the
// way through where it stood at the next look, half a second on.
TEST_F(Autopilot, TheMapOpensTheWayWhereAnObstacleWas) {
    SceneObject* rock = NewObject("Rock");
    rock->SetPosition({0, 1, 0});
    rock->AddComponent<BoxCollider>()->SetSize({6, 2, 1});
    rock->AddComponent<NavObstacle>();
    AutoMap map;
    map.Update(0);
    ASSERT_TRUE(map.ready());
    const Vec3 from{0, 0, -3}, to{0, 0, 3};
    auto round = map.Find(from, to);
    ASSERT_TRUE(round);
    EXPECT_GT(round->length, 8.0f) << "round the rock";

    rock->SetActive(false);
    map.Update(0.6);
    auto through = map.Find(from, to);
    ASSERT_TRUE(through);
    EXPECT_LT(through->length, 6.5f) << "straight through where it stood";
}

// A tree three metres ahead of him and a beast walking towards it along the ground from the east:
// the walk there takes about half a second and the chopping of its five sections 3.4 s. He chops it
// only when the patrol comes by after he is done; a cone that would reach him while he chops rules
// it out.
struct Patrolled {
    const char* what;
    float start;  // where the beast starts, metres east of the tree's chopping spot
    bool chops;
};
void PrintTo(const Patrolled& c, std::ostream* os) { *os << c.what; }

class ChopUnderPatrol : public Autopilot, public ::testing::WithParamInterface<Patrolled> {};

TEST_P(ChopUnderPatrol, ATreeWhoseChoppingAPatrolWouldWalkInOnIsRefused) {
    const Patrolled& c = GetParam();
    Tree* tree = PlaceTree({0, 0, 3});
    BeastBase* beast = Beast({c.start, 0, 2}, {{-20, 0, 2}});
    ASSERT_TRUE(beast);
    beast->object().SetEulerAngles({0, -90, 0});  // already on its way west
    const AutoPlay::Plan& plan = Decide();
    const bool chops = plan.task == AutoPlay::Task::Chop && plan.object.get() == &tree->object();
    EXPECT_EQ(chops, c.chops) << "he plans to " << AutoPlay::TaskName(plan.task);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ChopUnderPatrol,
                         ::testing::Values(Patrolled{"the patrol comes by long after", 22, true},
                                           Patrolled{"its cone reaches him two seconds into the chopping", 14, false}),
                         [](const auto& info) { return info.param.chops ? std::string("AfterHeIsDone") : std::string("WhileHeChops"); });

// A ladder beside him that lacks some pieces, and a tree to chop: he takes the stack to the ladder
// the moment it holds all the ladder still lacks, and gathers on while it holds less.
struct Stacked {
    int built;    // pieces the ladder holds already, of its six
    int carried;  // pieces on his back
    bool ladder;  // he heads for the ladder
};
void PrintTo(const Stacked& c, std::ostream* os) { *os << "the ladder holds " << c.built << ", he carries " << c.carried; }

class LadderStack : public Autopilot, public ::testing::WithParamInterface<Stacked> {};

TEST_P(LadderStack, HeGoesToTheLadderAsSoonAsHeCarriesWhatItLacks) {
    const Stacked& c = GetParam();
    SceneObject* o = Resources::Load<Template>("Targets/Ladder")->Instantiate(nullptr);
    ASSERT_TRUE(o) << Resources::LastError();
    o->SetPosition({4, 0, 1});
    auto* ladder = o->GetComponent<Ladder>();
    PlaceTree({-2, 0, 3});
    engine.RunFrame(0.02f);  // the ladder's first frame
    ASSERT_EQ(ladder->needWood, 6);
    ladder->currentWood = c.built;
    Carry(c.carried);
    const AutoPlay::Plan& plan = Decide();
    EXPECT_EQ(plan.task == AutoPlay::Task::Ladder, c.ladder) << "he plans to " << AutoPlay::TaskName(plan.task);
}

INSTANTIATE_TEST_SUITE_P(Stacks, LadderStack,
                         ::testing::Values(Stacked{0, 5, false}, Stacked{0, 6, true}, Stacked{0, 7, true},
                                           Stacked{2, 3, false}, Stacked{2, 4, true}),
                         [](const auto& info) {
                             return "Holds" + std::to_string(info.param.built) + "Carries" + std::to_string(info.param.carried);
                         });

// A tree straight ahead beyond a net he has armed: the net stops him, and his way goes round it.
TEST_F(Autopilot, HisWayToATreeBeyondANetHeHasArmedGoesRoundIt) {
    TrapNet* trap = Trap({{0, 0, 2.5f}});
    Run(0.6f);
    Place({0, 0, 2.5f});
    Run(1.0f);  // armed, the net up round him
    ASSERT_TRUE(trap->isStartTrap && trap->net->activeSelf());
    Place({0, 0, 0});
    player->object().SetEulerAngles({0, 0, 0});
    Run(0.1f);
    Tree* tree = PlaceTree({0, 0, 6});
    const AutoPlay::Plan& plan = Decide();
    ASSERT_EQ(plan.task, AutoPlay::Task::Chop);
    ASSERT_EQ(plan.object.get(), &tree->object());
    ASSERT_GE(plan.way.corners.size(), 3u) << "a straight way through the net";
    const Vec2 net(0, 2.5f);
    for (size_t i = 1; i < plan.way.corners.size(); ++i) {
        const Vec2 a(plan.way.corners[i - 1].x, plan.way.corners[i - 1].z), b(plan.way.corners[i].x, plan.way.corners[i].z);
        const float t = std::clamp(glm::dot(net - a, b - a) / std::max(glm::dot(b - a, b - a), 1e-6f), 0.0f, 1.0f);
        EXPECT_GT(glm::length(net - (a + (b - a) * t)), 0.55f + 0.3f) << "leg " << i << " runs through the net";
    }
}

}  // namespace
