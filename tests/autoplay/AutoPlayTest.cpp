// The autopilot on small levels made in code, with the game's own lumberjack, beast, tree and ladder:
// the cones it keeps out of are the ones the beasts see with, and the decisions of a careful player
// (no tree whose chopping a patrol would walk in on, the ladder as soon as the stack builds it, a way
// round the net he has armed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "autoplay/AutoMap.h"
#include "autoplay/AutoPlay.h"
#include "autoplay/AutoWatch.h"
#include "beasts/BeastScene.h"
#include "flow/GameView.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMarkers.h"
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
    // The game's ship at `at`, lacking `pieces`.
    void PlaceShip(Vec3 at, int pieces) {
        SceneObject* ship = Resources::Load<Template>("Targets/Ship")->Instantiate(nullptr);
        ASSERT_TRUE(ship) << Resources::LastError();
        ship->SetPosition(at);
        ship->GetComponent<TargetShip>()->InitValue(pieces);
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

    // A beast at `at` that stands and takes no notice of him (play has not begun), him far off.
    BeastBase* StandingBeast(Vec3 at) {
        BeastBase* beast = Beast(at);
        Place({20, 0, -20});
        engine.RunFrame(0.02f);
        gm->gp = GamePhase::Prepare;
        return beast;
    }
    // The autopilot's eye on the beasts as they are now, a fresh one.
    const AutoWatch& Look() {
        GameView::Read(view_);
        watch_ = AutoWatch{};
        watch_.Update(Time::time(), view_.beasts);
        return watch_;
    }

    AutoPlay* autoplay = nullptr;
    GameView view_;  // what Look's watch was given (it keeps pointers into it)
    AutoWatch watch_;
};

// Wherever a beast's own cone sees the lumberjack's body, the autopilot's model of it sees him too:
// a way it takes is never in sight. The model's margins stay near the cone, leaving the rest of the
// ground to walk on.
TEST_F(Autopilot, ItsModelSeesWhereverTheBeastsOwnConeSees) {
    BeastBase* beast = StandingBeast({0, 0, 10});  // it takes no notice of the probe
    FieldOfView* eyes = beast->object().GetComponentInChildren<FieldOfView>();
    ASSERT_TRUE(eyes);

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
// ship's last wood on his back and the ship near, he hands it in and rows away instead; with a net
// he gets to well before the beast, he leads it over the net, but not over one it would reach
// nearly as soon as he (the beast stands 9 m from him, its alert a second long).
struct Hunted {
    const char* name;
    const char* what;
    bool chasing;  // past the alert
    int carried;   // of the four pieces the ship lacks
    std::optional<Vec3> net;
    AutoPlay::Task task;
};
void PrintTo(const Hunted& c, std::ostream* os) { *os << c.what; }

class Hunt : public Autopilot, public ::testing::WithParamInterface<Hunted> {};

TEST_P(Hunt, ABeastAfterHimIsRunFromUnlessTheStackCompletesTheShipOrANetIsHisFirst) {
    const Hunted& c = GetParam();
    PlaceShip({-4, 0, 0}, 4);
    PlaceTree({2, 0, 2});
    BeastBase* beast = Beast({0, 0, 9});
    if (c.net) {
        ASSERT_TRUE(Trap({*c.net}));
        Run(0.6f);  // the net grows in
    }
    Carry(c.carried);
    beast->FindPlayer(player);  // its view area saw him
    if (c.chasing) {
        ASSERT_TRUE(RunUntil([&] { return beast->isFind; }, 2));
    }
    Place({0, 0, 0});  // where he stood (the lock turned him round)
    const AutoPlay::Plan& plan = Decide();
    EXPECT_EQ(AutoPlay::TaskName(plan.task), std::string(AutoPlay::TaskName(c.task)));
}

INSTANTIATE_TEST_SUITE_P(
    Beasts, Hunt,
    ::testing::Values(Hunted{"Alerted", "alerted", false, 0, {}, AutoPlay::Task::Flee},
                      Hunted{"Chasing", "chasing", true, 0, {}, AutoPlay::Task::Flee},
                      Hunted{"AlertedWithTheShipsLastWood", "alerted, the ship's last wood on his back", false, 4, {},
                             AutoPlay::Task::Ship},
                      Hunted{"AlertedWithANetBehindHim", "alerted, a net 3.6 m behind him and 11 m from it", false, 0,
                             Vec3{3, 0, -2}, AutoPlay::Task::Lure},
                      Hunted{"AlertedWithANetBesideIt", "alerted, a net 11 m from him and 6 m from it", false, 0,
                             Vec3{6, 0, 9}, AutoPlay::Task::Flee}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A patrol that turns almost back on itself at a corner sweeps its cone round through the side it
// turns to: the autopilot foretells the sweep no later than the beast's own cone finds him standing
// there, although the cone looks his way neither before the turn nor after it.
TEST_F(Autopilot, ABeastTurningAtACornerIsForetoldToSweepItsConeRound) {
    const Vec3 spot{0, 0, -5};  // south of the corner; the beast walks east to it, then back west-south-west
    Place(spot);
    BeastBase* beast = Beast({-6, 0, 0}, {{0, 0, 0}, {-6, 0, -1.5f}});
    ASSERT_TRUE(beast);
    const float foretold = Look().FirstDanger([spot](float) { return spot; }, AutoWatch::kHorizon);
    const double from = Time::time();
    ASSERT_TRUE(RunUntil([&] { return beast->isSense; }, 8)) << "its cone never found him";
    const float came = static_cast<float>(Time::time() - from);
    EXPECT_GT(came, 2.5f) << "it saw him before the corner";
    EXPECT_LE(foretold, came + AutoWatch::kStep) << "it saw him after " << came << " s";
    EXPECT_GT(foretold, came - 0.5f);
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

// What counts as a block standing where the map holds it: every corner of a box, both ends of a
// capsule's axis, a sphere's centre and any radius within the tolerance, and the same kind of shape.
struct Strayed {
    const char* what;
    ColliderGeometry now;
    bool stands;
    std::optional<ShapeKind> was;  // the shape the map holds, when not of the same kind
};
void PrintTo(const Strayed& c, std::ostream* os) { *os << c.what; }

ColliderGeometry Shape(ShapeKind kind, Vec3 center, float radius = 0.55f, float height = 1.4f, Quat rotation = Quat(1, 0, 0, 0)) {
    ColliderGeometry g;
    g.kind = kind;
    g.center = center;
    g.radius = radius;
    g.height = height;
    g.rotation = rotation;
    g.halfExtents = Vec3(1, 0.5f, 0.25f);
    return g;
}

class StandingBlock : public ::testing::TestWithParam<Strayed> {};

TEST_P(StandingBlock, IsOneWhoseShapeKeepsWithinTheTolerance) {
    const Strayed& c = GetParam();
    const ColliderGeometry held = Shape(c.was.value_or(c.now.kind), {2, 0.7f, 3});
    EXPECT_EQ(AutoMap::StandsWithin(c.now, held, AutoMap::kStill), c.stands);
}

Quat Tilt(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(1, 0, 0)); }
Quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, StandingBlock,
    ::testing::Values(Strayed{"a capsule 4 cm aside", Shape(ShapeKind::Capsule, {2.04f, 0.7f, 3}), true},
                      Strayed{"a capsule 6 cm aside", Shape(ShapeKind::Capsule, {2.06f, 0.7f, 3}), false},
                      Strayed{"a capsule tilted 3 degrees", Shape(ShapeKind::Capsule, {2, 0.7f, 3}, 0.55f, 1.4f, Tilt(3)), true},
                      Strayed{"a long capsule tilted 3 degrees", Shape(ShapeKind::Capsule, {2, 0.7f, 3}, 0.55f, 4, Tilt(3)), false},
                      Strayed{"a capsule turned about its axis", Shape(ShapeKind::Capsule, {2, 0.7f, 3}, 0.55f, 1.4f, Yaw(90)), true},
                      Strayed{"a capsule grown 6 cm round", Shape(ShapeKind::Capsule, {2, 0.7f, 3}, 0.61f), false},
                      Strayed{"a box turned 2 degrees", Shape(ShapeKind::Box, {2, 0.7f, 3}, 0.55f, 1.4f, Yaw(2)), true},
                      Strayed{"a box turned 4 degrees", Shape(ShapeKind::Box, {2, 0.7f, 3}, 0.55f, 1.4f, Yaw(4)), false},
                      Strayed{"a sphere 4 cm up", Shape(ShapeKind::Sphere, {2, 0.74f, 3}), true},
                      Strayed{"a sphere grown 6 cm", Shape(ShapeKind::Sphere, {2, 0.7f, 3}, 0.61f), false},
                      Strayed{"a sphere where a capsule was", Shape(ShapeKind::Sphere, {2, 0.7f, 3}), false, ShapeKind::Capsule}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A net in his way that stays within the tolerance (a standing net sways) costs no new map and
// leaves his way as it was; one that really moves, or grows, is mapped anew.
TEST_F(Autopilot, TheMapIsBuiltAnewOnlyForANetThatReallyMoved) {
    AutoMap map;
    std::vector<ColliderGeometry> nets{Shape(ShapeKind::Capsule, {0, 0.7f, 2})};
    map.Update(0, nets);
    ASSERT_TRUE(map.ready());
    const int first = map.builds();
    const Vec3 from{0, 0, -1}, to{0, 0, 5};
    auto round = map.Find(from, to);
    ASSERT_TRUE(round);
    EXPECT_GT(round->length, 6.2f) << "round the net";

    nets[0].center.x += 0.03f;
    nets[0].rotation = Tilt(1.5f);
    map.Update(0.6, nets);
    EXPECT_EQ(map.builds(), first) << "a sway of a few centimetres made a new map";
    auto still = map.Find(from, to);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->length, round->length);

    nets[0].center.x += 1.5f;
    map.Update(1.2, nets);
    EXPECT_EQ(map.builds(), first + 1) << "a net moved 1.5 m aside was not mapped";
    auto past = map.Find(from, to);
    ASSERT_TRUE(past);
    EXPECT_LT(past->length, round->length) << "the way keeps round where the net was";

    nets[0].radius += 0.2f;
    map.Update(1.8, nets);
    EXPECT_EQ(map.builds(), first + 2) << "a net grown 20 cm was not mapped";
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

// However a beast looks and whatever holds it, he never brushes past its body: within 1.8 m of it
// he counts as seen, behind it and beside a beast a net holds too; a few steps farther behind it
// the ground is free.
TEST_F(Autopilot, ItsModelKeepsHimOffABeastsBodyWhereverItLooks) {
    BeastBase* beast = StandingBeast({0, 0, 0});
    const Vec3 at = beast->object().position(), behind = -beast->object().forward();
    auto seen = [&](float back) { return Look().Seen(at + behind * back, 0); };
    EXPECT_TRUE(seen(1.5f)) << "right behind it";
    EXPECT_FALSE(seen(2.5f)) << "a few steps behind it";
    beast->InTrap(Trap({{8, 0, 8}}));
    EXPECT_TRUE(seen(1.5f)) << "right behind a beast a net holds";
    EXPECT_FALSE(seen(2.5f)) << "a few steps behind a beast a net holds";
}

// The cones it foretells widen with how far ahead they are foretold (0.08 m a second beyond the
// margin of the moment): a spot 0.4 m beyond a standing beast's cone and margin is safe now, and in
// danger from about five seconds on.
TEST_F(Autopilot, ItsMarginGrowsWithHowFarAheadItForetells) {
    BeastBase* beast = StandingBeast({0, 0, 0});
    FieldOfView* eyes = beast->object().GetComponentInChildren<FieldOfView>();
    ASSERT_TRUE(eyes);
    const AutoWatch& watch = Look();
    Vec3 spot = eyes->object().position() + beast->object().forward() * (eyes->viewRadius + 0.3f + AutoWatch::kMargin + 0.4f);
    spot.y = 0;
    EXPECT_FALSE(watch.Seen(spot, 0));
    const float first = watch.FirstDanger([spot](float) { return spot; }, AutoWatch::kHorizon);
    EXPECT_NEAR(first, 0.4f / AutoWatch::kMarginPerSecond, 0.3f);
    EXPECT_TRUE(watch.Seen(spot, first + 0.2f)) << "the scan and the single look agree";
}

// A wall between a beast and a spot 4 m ahead of its eyes hides him only if it hides his shoulders
// too: one shoulder out, on either side, and he is seen.
TEST_F(Autopilot, HeIsHiddenOnlyWithBothShouldersBehindAWall) {
    BeastBase* beast = StandingBeast({0, 0, 0});
    FieldOfView* eyes = beast->object().GetComponentInChildren<FieldOfView>();
    ASSERT_TRUE(eyes);
    const Vec3 eye = eyes->object().position(), ahead = beast->object().forward();
    const Vec3 across(-ahead.z, 0, ahead.x);  // level, at right angles to its gaze
    Vec3 spot = eye + ahead * 4.0f;
    spot.y = 0;
    struct Wall {
        const char* what;
        float from, to;  // metres across its gaze, halfway to the spot (his shoulders pass 0.175 m out)
        bool seen;
    } walls[] = {{"his whole body", -2, 2, false},
                 {"all but the shoulder on one side", -2, 0.1f, true},
                 {"all but the shoulder on the other side", -0.1f, 2, true}};
    for (const Wall& w : walls) {
        SceneObject* wall = NewObject("Wall");
        wall->SetLayer(Layers::NameToLayer("Obstacle"));
        wall->SetPosition(eye + ahead * 2.0f + across * ((w.from + w.to) * 0.5f) - Vec3(0, eye.y - 1.5f, 0));
        wall->SetRotation(beast->object().rotation());
        wall->AddComponent<BoxCollider>()->SetSize({w.to - w.from, 3, 0.2f});
        engine.RunFrame(0.02f);
        EXPECT_EQ(Look().Seen(spot, 0), w.seen) << "a wall hiding " << w.what;
        wall->SetActive(false);
    }
}

// Without a beast about: the stack that completes the ship goes there at once, however far the way
// round by the ship; a smaller stack waits for a ship nearer his way (the ship 8 m to his left, a
// tree ahead on his right).
struct Stack {
    const char* name;
    int carried;  // of the four pieces the ship lacks
    AutoPlay::Task task;
};
void PrintTo(const Stack& c, std::ostream* os) { *os << "he carries " << c.carried; }

class ShipStack : public Autopilot, public ::testing::WithParamInterface<Stack> {};

TEST_P(ShipStack, TheStackThatCompletesTheShipGoesThereWhateverTheWayRound) {
    const Stack& c = GetParam();
    PlaceShip({-8, 0, 0}, 4);
    PlaceTree({3, 0, 3});
    Carry(c.carried);
    const AutoPlay::Plan& plan = Decide();
    EXPECT_EQ(AutoPlay::TaskName(plan.task), std::string(AutoPlay::TaskName(c.task)));
}

INSTANTIATE_TEST_SUITE_P(Ships, ShipStack,
                         ::testing::Values(Stack{"TheShipsLastFour", 4, AutoPlay::Task::Ship},
                                           Stack{"ThreeOfTheFour", 3, AutoPlay::Task::Chop}),
                         [](const auto& info) { return std::string(info.param.name); });

// On his way to a tree he keeps to it when another, a little nearer, comes to stand by his way:
// changing his mind for a tree barely better would have him dither between the two.
TEST_F(Autopilot, HeKeepsToHisTreeWhenOneBarelyBetterAppears) {
    Tree* first = PlaceTree({0, 0, 5});
    const AutoPlay::Plan& plan = Decide();
    ASSERT_EQ(plan.task, AutoPlay::Task::Chop);
    ASSERT_EQ(plan.object.get(), &first->object());
    PlaceTree({1, 0, 3.6f});
    for (int frame = 0; frame < 15; ++frame) {  // past the next decision, from where he stood
        Place({0, 0, 0});
        player->object().SetEulerAngles({0, 0, 0});
        engine.RunFrame(0.02f);
    }
    EXPECT_EQ(plan.object.get(), &first->object()) << "he plans to " << AutoPlay::TaskName(plan.task);
}

// Of two nets at hand he steps on the one a patrol walks over, which catches a beast by itself;
// the nearer one off its way catches nothing, and he leaves it.
TEST_F(Autopilot, HeArmsTheNetAPatrolWalksOverNotTheNearerOneOffItsWay) {
    BeastBase* beast = Beast({2, 0, 12}, {{14, 0, 12}});
    ASSERT_TRUE(beast);
    TrapNet* onTheWay = Trap({{3, 0, 12}});
    TrapNet* offTheWay = Trap({{-3, 0, 6}});
    ASSERT_TRUE(onTheWay && offTheWay);
    Run(0.6f);  // they grow in
    const AutoPlay::Plan& plan = Decide();
    EXPECT_EQ(AutoPlay::TaskName(plan.task), std::string(AutoPlay::TaskName(AutoPlay::Task::Arm)));
    EXPECT_EQ(plan.object.get(), &onTheWay->object());
}

// Going for a loose piece, he turns from it the moment the level has all its wood (a piece taken
// past the need stays where it lies).
TEST_F(Autopilot, HeLeavesAPieceTheMomentTheLevelHasAllItsWood) {
    SceneObject* piece = Resources::Load<Template>("Items/TreeHeightWood")->Instantiate(nullptr);
    ASSERT_TRUE(piece) << Resources::LastError();
    piece->SetPosition({0, 0.2f, 5});
    const AutoPlay::Plan& plan = Decide();
    ASSERT_EQ(plan.task, AutoPlay::Task::Pick);
    Carry(20);  // the level's need
    engine.RunFrame(0.02f);
    EXPECT_NE(plan.task, AutoPlay::Task::Pick);
}

// A tree walled in where he cannot get to it is not one to chop, near as it is: he goes for the one
// farther off that he can reach.
TEST_F(Autopilot, HeLeavesATreeHeCannotGetTo) {
    PlaceTree({0, 0, 6});
    struct Side {
        Vec3 at, size;
    } sides[] = {{{0, 1, 4}, {4.4f, 2, 0.4f}}, {{0, 1, 8}, {4.4f, 2, 0.4f}}, {{-2, 1, 6}, {0.4f, 2, 4.4f}}, {{2, 1, 6}, {0.4f, 2, 4.4f}}};
    for (const Side& side : sides) {
        SceneObject* wall = NewObject("Wall");
        wall->SetLayer(Layers::NameToLayer("Obstacle"));
        wall->SetPosition(side.at);
        wall->AddComponent<BoxCollider>()->SetSize(side.size);
        wall->AddComponent<NavObstacle>();
    }
    Tree* open = PlaceTree({7, 0, -5});
    const AutoPlay::Plan& plan = Decide();
    ASSERT_EQ(plan.task, AutoPlay::Task::Chop);
    EXPECT_EQ(plan.object.get(), &open->object());
}

// With nothing to do and a patrol coming straight at him, he waits where no cone reaches him for
// three seconds after he gets there, not where he stands, which the cone reaches in about a second.
TEST_F(Autopilot, HeWaitsWhereTheConeWillNotReachHimForAWhile) {
    Beast({0, 0, 9}, {{0, 0, -9}});
    const AutoPlay::Plan& plan = Decide();
    ASSERT_EQ(plan.task, AutoPlay::Task::Hide);
    EXPECT_GT(math::DistanceXZ(plan.goal, {0, 0, 0}), 2.0f) << "he waits where he stands";
    const AutoWatch& watch = Look();
    const float arrives = math::DistanceXZ(plan.goal, player->object().position()) / 4.5f;  // at the soonest
    for (float t = arrives; t <= arrives + 3; t += 0.25f) EXPECT_FALSE(watch.Seen(plan.goal, t)) << t << " s on";
}

// A net still growing in at its point catches nothing yet: the autopilot counts on it once it has
// grown (half a second).
TEST_F(Autopilot, ANetIsCountedOnOnceItHasGrownIn) {
    TrapNet* trap = Trap({{6, 0, 6}});
    ASSERT_TRUE(trap);
    auto ready = [&] {
        GameView view;
        GameView::Read(view);
        for (const GameView::Trap& t : view.traps)
            if (t.object.get() == &trap->object()) return t.ready;
        ADD_FAILURE() << "the view has no such net";
        return false;
    };
    engine.RunFrame(0.02f);  // its first frame: it begins to grow
    EXPECT_FALSE(ready());
    Run(0.3f);
    EXPECT_FALSE(ready()) << "half grown";
    Run(0.3f);
    EXPECT_TRUE(ready());
}

// A patrol walks east to a corner and turns south, over a net he has armed 3.8 m past the corner;
// with nothing to do for three seconds, he shows himself beyond the net where the beast will look as
// it comes round, so that it runs into the net after him. He is at his spot at least half a second
// before it looks there: from farther off he waits for its second look, and from too far for that
// he waits out of sight instead.
struct Baited {
    const char* name;
    float start;  // where he stands, on the line through the corner and the net (z, metres; south is below 0)
    bool baits;
};
void PrintTo(const Baited& c, std::ostream* os) { *os << "from " << -c.start << " m south"; }

class Bait : public Autopilot, public ::testing::WithParamInterface<Baited> {};

TEST_P(Bait, HeShowsHimselfBeyondANetOnlyWhereHeIsInTimeForTheBeastsLook) {
    const Baited& c = GetParam();
    const Vec3 net{0, 0, -3.8f};
    TrapNet* trap = Trap({net});
    ASSERT_TRUE(trap);
    Run(0.6f);  // it grows in
    Place(net);
    Run(1.0f);
    ASSERT_TRUE(trap->isStartTrap) << "he has armed it";
    Place({8, 0, 8});
    Run(1.6f);  // three seconds into the level, nothing to do
    Beast({-6, 0, 0}, {{0, 0, 0}, {0, 0, -10}});
    Place({0, 0, c.start});
    const AutoPlay::Plan& plan = Decide();
    const float beastLooks = static_cast<float>(plan.until - Time::time()) - 2;  // he waits on two seconds past it
    ASSERT_EQ(AutoPlay::TaskName(plan.task), std::string(AutoPlay::TaskName(c.baits ? AutoPlay::Task::Bait : AutoPlay::Task::Hide)));
    if (!c.baits) return;
    EXPECT_NEAR(math::DistanceXZ(plan.goal, net), 2.4f, 0.1f) << "beyond the net from the beast";
    EXPECT_GE(plan.work, 0.5f) << "he gets there " << plan.work << " s before it looks, " << beastLooks << " s from now";
}

INSTANTIATE_TEST_SUITE_P(Nets, Bait,
                         ::testing::Values(Baited{"FromNear", -16, true}, Baited{"FromFarther", -19, true},
                                           Baited{"FromTooFar", -20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
