// The beast on a small level with the real lumberjack: spawning on birth points, patrol, the
// alert, the chase, the bite, waiting for the body and eating, and being held by a trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BeastScene.h"
#include "flow/AttemptLog.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "targets/TargetShip.h"

namespace beasts {
namespace {

// The game's beast: the sensor 0.9 m ahead of its root, the bite reach 1.3 m ahead.
constexpr Vec3 kAhead{0, 0, 3.5};   // seen, out of reach
constexpr Vec3 kInReach{0, 0, 1.6};  // seen and in reach

using Spawning = BeastScene;

TEST_F(Spawning, EveryBeastTakesABirthPointOfItsOwnAndWalksItsPath) {
    SceneObject* p1 = Birth("P1", {-6, 0, 0}, {{-6, 0, 5}});
    SceneObject* p2 = Birth("P2", {0, 0, -8}, {{4, 0, -8}, {4, 0, -4}});
    SceneObject* p3 = Birth("P3", {7, 0, 0}, {{7, 0, -5}});
    BeastSpawner* spawner = Spawner({p1, p2, p3}, 2);
    LogCapture log;
    engine.RunFrame(0.02f);

    auto beasts = spawner->object().GetComponentsInChildren<BeastBase>();
    ASSERT_EQ(beasts.size(), 2u);
    EXPECT_EQ(spawner->birthPointList.size(), 1u);
    EXPECT_EQ(log.Count("beast spawner 'Beasts': birth point"), 2);
    std::set<SceneObject*> used;
    for (BeastBase* b : beasts) {
        ASSERT_FALSE(b->pathList.empty());
        SceneObject* birth = b->pathList[0].get();
        used.insert(birth);
        EXPECT_EQ(b->object().parent(), &spawner->object());
        // (its first patrol step has already taken it a stride towards its first waypoint)
        EXPECT_LT(math::DistanceXZ(b->object().position(), birth->position()), 0.05f);
        // Its own point's path: the point itself, then its children in order.
        BirthPoint* bp = birth->GetComponent<BirthPoint>();
        ASSERT_EQ(b->pathList.size(), bp->pathList.size());
        for (size_t i = 0; i < bp->pathList.size(); ++i) EXPECT_EQ(b->pathList[i].get(), bp->pathList[i].get());
        EXPECT_EQ(std::find_if(spawner->birthPointList.begin(), spawner->birthPointList.end(),
                               [&](const Ref<SceneObject>& r) { return r.get() == birth; }),
                  spawner->birthPointList.end())
            << "a used birth point is still listed as free";
    }
    EXPECT_EQ(used.size(), 2u);

    // The first patrol step finds the beast on its birth point and sends it on to its first waypoint;
    // it gets there and moves on again.
    Run(0.1f);
    for (BeastBase* b : beasts) {
        EXPECT_EQ(b->currentPathIndex, 1);
        EXPECT_EQ(Target(b), b->pathList[1].get());
        EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    }
    Run(3.5f);
    for (BeastBase* b : beasts) EXPECT_NE(b->currentPathIndex, 1) << b->pathList[0]->name();
}

TEST_F(Spawning, MoreBeastsThanBirthPointsGivesOneBeastPerPoint) {
    SceneObject* p1 = Birth("P1", {-6, 0, 0});
    SceneObject* p2 = Birth("P2", {6, 0, 0});
    SceneObject* notAPoint = NewObject("Rock");  // no BirthPoint: never used
    BeastSpawner* spawner = Spawner({p1, notAPoint, p2}, 5);
    LogCapture log;
    engine.RunFrame(0.02f);
    EXPECT_EQ(spawner->object().GetComponentsInChildren<BeastBase>().size(), 2u);
    EXPECT_TRUE(spawner->birthPointList.empty());
    EXPECT_EQ(log.Count("no free birth point left"), 1);
}

TEST_F(Spawning, ABirthPointWithoutWaypointsKeepsItsBeastThere) {
    BeastBase* b = Beast({3, 0, -3});
    Run(2);
    EXPECT_LT(math::DistanceXZ(b->object().position(), {3, 0, -3}), 0.05f);
    EXPECT_EQ(b->pathList.size(), 1u);
    EXPECT_EQ(b->currentPathIndex, 0);
    EXPECT_EQ(Target(b), b->pathList[0].get());
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);  // re-targeted at every step
}

using Behaviour = BeastScene;

TEST_F(Behaviour, OnlyThePreparePhaseEatingAndTrapsStopABeast) {
    BeastBase* b = Beast({0, 0, 0});
    struct Case {
        GamePhase phase;
        bool over, trapped, stops;
    } cases[] = {
        {GamePhase::Prepare, false, false, true}, {GamePhase::Start, false, false, false},
        {GamePhase::Play, false, false, false},   {GamePhase::GameOver, false, false, false},
        {GamePhase::Play, true, false, true},      {GamePhase::GameOver, false, true, true},
    };
    for (const Case& c : cases) {
        gm->gp = c.phase;
        b->isOver = c.over;
        b->isInTrap = c.trapped;
        EXPECT_EQ(b->IsStopUpdate(), c.stops) << EnumName(c.phase) << " over " << c.over << " trapped " << c.trapped;
    }
}

TEST_F(Behaviour, InPrepareABeastStandsAndASightingLeavesItBlind) {
    gm->gp = GamePhase::Prepare;
    Place(kAhead);
    BeastBase* b = Beast({0, 0, 0}, {{0, 0, -6}});
    Patrol* view = b->patrolArea.get();
    ASSERT_TRUE(view);
    Run(1);
    EXPECT_LT(glm::length(b->object().position()), 1e-3f);
    EXPECT_EQ(b->currentStatus, BeastStatus::Idle);
    EXPECT_FALSE(b->isSense);
    EXPECT_EQ(player->lockEnemyCount, 0);
    // The view area saw him, turned red and stopped searching all the same.
    EXPECT_EQ(view->showArea->sharedMaterial, view->veiwMaterialRed);
    EXPECT_EQ(view->dot->sharedMaterial, view->veiwMaterialRed);
    EXPECT_FALSE(view->fieldOfView->detecting());

    // Play: the beast patrols, but notices nobody until a trap has let it go.
    gm->gp = GamePhase::Play;
    Run(1);
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    EXPECT_GT(glm::length(b->object().position()), 1.0f);
    EXPECT_FALSE(b->isSense || b->isFind);
}

TEST_F(Behaviour, TheAlertLastsJustOverASecond) {
    const float dt = 0.125f;  // exact in binary: eight steps make exactly 1
    Place(kAhead);
    BeastBase* b = Beast({0, 0, 0});
    Patrol* view = b->patrolArea.get();
    ASSERT_TRUE(RunUntil([&] { return b->isSense; }, 1, dt));
    const Vec3 at = b->object().position();
    EXPECT_EQ(player->lockEnemyCount, 1);
    EXPECT_EQ(Speed(b), 0);
    EXPECT_TRUE(b->exclamationMark->object().activeSelf());
    EXPECT_EQ(audio->srcSfx->clip(), audio->bear);
    EXPECT_EQ(view->showArea->sharedMaterial, view->veiwMaterialRed);
    EXPECT_FALSE(view->fieldOfView->detecting());

    // Alert steps so far (the beast's own step may already have come in the sighting's frame).
    int steps = static_cast<int>(b->findTimer / dt + 0.5f);
    while (!b->isFind && steps < 20) {
        const float before = b->findTimer;
        engine.RunFrame(dt);
        ++steps;
        if (b->isFind) {
            EXPECT_EQ(before, 1.0f) << "a timer of exactly 1 is not over yet";
            break;
        }
        EXPECT_EQ(b->findTimer, before + dt);
        EXPECT_EQ(b->currentStatus, BeastStatus::Roar);
        EXPECT_FLOAT_EQ(b->exclamationMark->progress->fillAmount(), b->findTimer);
        EXPECT_LT(glm::length(b->object().position() - at), 1e-4f) << "the beast walked during its alert";
        // It keeps facing him.
        EXPECT_GT(glm::dot(b->object().forward(), math::Normalized(player->object().position() - b->object().position())), 0.99f);
    }
    EXPECT_EQ(steps, 9);
    EXPECT_TRUE(b->isFind);
    EXPECT_FALSE(b->isSense);
    EXPECT_EQ(b->findTimer, 0);
    EXPECT_FALSE(b->exclamationMark->object().activeSelf());
    EXPECT_EQ(Target(b), &player->object());
    EXPECT_EQ(Speed(b), 2);
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    // The chase: the beast closes in.
    const float gap = glm::length(player->object().position() - b->object().position());
    Run(0.5f);
    EXPECT_LT(glm::length(player->object().position() - b->object().position()), gap - 0.5f);
}

// Behind the open settings game time stands still: an alert neither fills its mark nor runs out,
// and once they close it goes on from where it was instead of charging at once.
TEST_F(Behaviour, AnAlertHoldsStillBehindTheSettings) {
    Place(kAhead);
    BeastBase* b = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return b->isSense; }, 1));
    Run(0.3f);
    gm->SetPaused(true);
    const float timer = b->findTimer;
    const float fill = b->exclamationMark->progress->fillAmount();
    ASSERT_GT(timer, 0);
    Run(1.0f);
    EXPECT_EQ(b->findTimer, timer);
    EXPECT_EQ(b->exclamationMark->progress->fillAmount(), fill);
    EXPECT_TRUE(b->isSense);
    EXPECT_FALSE(b->isFind);

    gm->SetPaused(false);
    Run(0.1f);
    EXPECT_TRUE(b->isSense) << "the alert ran out behind the settings";
    EXPECT_FALSE(b->isFind);
    EXPECT_TRUE(RunUntil([&] { return b->isFind; }, 1.0f - timer));
}

TEST_F(Behaviour, AnAlertEndingWithTheLumberjackInReachAttacksAtOnce) {
    Place(kInReach);
    BeastBase* b = Beast({0, 0, 0}, {{0, 0, -6}});
    ASSERT_TRUE(RunUntil([&] { return b->isFind; }, 3));
    EXPECT_TRUE(b->atkArea->isAttack);
    EXPECT_EQ(b->currentStatus, BeastStatus::Attack);
    EXPECT_EQ(Speed(b), 0);
    // With the lumberjack in reach from the start it never patrolled.
    EXPECT_EQ(b->currentPathIndex, 0);
}

TEST_F(Behaviour, TheFirstBiteKillsThenTheBeastWaitsForTheBodyAndEatsIt) {
    Place(kInReach);
    BeastBase* b = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return player->isDie; }, 4));
    const Vec3 at = b->object().position();
    EXPECT_FALSE(b->atkArea->isAttack);
    EXPECT_FALSE(b->patrolArea->object().activeSelf());
    EXPECT_FALSE(b->animationEvent->isHarmAtk);

    // Until the body lies still: idle, speed 0.
    engine.RunFrame(0.02f);
    EXPECT_EQ(b->currentStatus, BeastStatus::Idle);
    EXPECT_TRUE(b->animationEvent->isCanAtk);
    ASSERT_FALSE(player->isCorpse);
    ASSERT_TRUE(RunUntil([&] {
        if (player->isCorpse) return true;
        EXPECT_EQ(Speed(b), 0);
        EXPECT_EQ(b->currentStatus, BeastStatus::Idle);
        return false;
    }, 3));
    EXPECT_LT(glm::length(b->object().position() - at), 1e-3f);

    // Then (in the same frame) it walks up to the body 1.6 m away, and eats.
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    EXPECT_EQ(Speed(b), 2);
    ASSERT_TRUE(RunUntil([&] { return b->isOver; }, 3));
    EXPECT_EQ(b->currentStatus, BeastStatus::Eat);
    EXPECT_EQ(Speed(b), 0);
    EXPECT_LT(glm::length(b->object().position() - player->object().position()), 1.0f);
    // Eating is final.
    const Vec3 eatingAt = b->object().position();
    Run(2);
    EXPECT_EQ(b->currentStatus, BeastStatus::Eat);
    EXPECT_LT(glm::length(b->object().position() - eatingAt), 1e-3f);
}

// The attempt's record of a chase: one sighting, one bite, and the closest the beast came while the
// level was open (the bite's reach, not its meal beside the body afterwards nor where it started).
TEST_F(Behaviour, TheAttemptRecordsTheSightingTheBiteAndTheClosestApproachBeforeIt) {
    Place(kAhead);
    AttemptLog::LevelStarted(1, 1);
    BeastBase* b = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return player->isDie; }, 5));
    ASSERT_TRUE(RunUntil([&] { return b->isOver; }, 6));
    ASSERT_LT(math::DistanceXZ(b->object().position(), player->object().position()), 1.0f);
    const AttemptLog::Attempt& a = AttemptLog::Current()->attempts().back();
    EXPECT_EQ(a.sightings, 1);
    EXPECT_EQ(a.bites, 1);
    ASSERT_TRUE(a.closestBeast);
    EXPECT_GT(*a.closestBeast, 1.5f);
    EXPECT_LT(*a.closestBeast, 3.0f);
}

// The close-up after the bite shows the lumberjack as he lies, whole and in the middle of the
// screen (between his head and his boots), whichever way he fell; not his feet, where the beast
// stands.
class CloseUp : public BeastScene, public ::testing::WithParamInterface<float> {};

TEST_P(CloseUp, FramesTheFallenLumberjack) {
    Camera* camera = FindWithTag("MainCamera")->AddComponent<Camera>();
    camera->fieldOfView = 55;  // the play scene's
    Place(kInReach);
    player->object().SetEulerAngles({0, GetParam(), 0});
    Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return player->isDie; }, 4));
    Run(2);  // the camera has come in
    SceneObject& me = player->object();
    const Vec2 screen(1080, 1920);
    auto onScreen = [&](const char* part) {
        SceneObject* o = me.FindChild(part);
        EXPECT_TRUE(o) << part;
        Vec3 p = o ? camera->WorldToScreenPoint(o->position(), 1080, 1920) : Vec3(0);
        EXPECT_GT(p.z, 0) << part;
        EXPECT_TRUE(p.x > 0.1f * screen.x && p.x < 0.9f * screen.x && p.y > 0.1f * screen.y && p.y < 0.9f * screen.y)
            << part << " at " << p.x << ", " << p.y;
        return Vec2(p) / screen;
    };
    Vec2 head = onScreen("Model/Body/Head");
    Vec2 boots = (onScreen("Model/LegL/Boot") + onScreen("Model/LegR/Boot")) * 0.5f;
    Vec2 middle = (head + boots) * 0.5f;
    EXPECT_LT(glm::length(middle - Vec2(0.5f)), 0.04f) << middle.x << ", " << middle.y;
}

// Facing the beast that bites him, and with his back to it.
INSTANTIATE_TEST_SUITE_P(Facing, CloseUp, ::testing::Values(180.0f, 0.0f));

TEST_F(Behaviour, ABeastStandingByTheBodyOnlyIdles) {
    Place(kInReach);
    BeastBase* b = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return player->isDie; }, 4));
    // The body slides to 0.95 m from the beast before it lies still.
    Place({0, 0, 0.95f});
    ASSERT_TRUE(RunUntil([&] { return player->isCorpse; }, 3));
    Run(2);
    EXPECT_FALSE(b->isOver);
    EXPECT_EQ(b->currentStatus, BeastStatus::Idle);
    EXPECT_EQ(Speed(b), 0);
}

TEST_F(Behaviour, LeavingTheReachBeforeTheBiteBreaksTheAttackOff) {
    Place(kInReach);
    BeastBase* b = Beast({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return b->currentStatus == BeastStatus::Attack; }, 3));
    Run(0.1f);  // past AttackStart, before the bite
    ASSERT_FALSE(b->animationEvent->isCanAtk);
    Place({0, 0, 4.5f});
    Run(0.1f);
    EXPECT_FALSE(player->isDie);
    EXPECT_FALSE(b->atkArea->isAttack);
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    EXPECT_TRUE(b->animationEvent->isCanAtk);
    EXPECT_EQ(Speed(b), 2);
    EXPECT_EQ(Target(b), &player->object());
    // It catches up and bites.
    EXPECT_TRUE(RunUntil([&] { return player->isDie; }, 4));
}

TEST_F(Behaviour, TwoBeastsAfterOneLumberjackBothWaitForTheBodyAndEat) {
    Place(kInReach);
    BeastBase* first = Beast({0, 0, 0});
    BeastBase* second = Beast({0, 0, 7});
    second->object().SetEulerAngles({0, 180, 0});  // facing him from the far side
    ASSERT_TRUE(RunUntil([&] { return player->isDie; }, 4));
    ASSERT_TRUE(second->isFind);
    EXPECT_EQ(player->lockEnemyCount, 2);
    // The one that did not bite stops where it is, too.
    const Vec3 at = second->object().position();
    ASSERT_TRUE(RunUntil([&] { return player->isCorpse; }, 3));
    EXPECT_LT(glm::length(second->object().position() - at), 0.05f);
    // Then both walk up to the body (the second one into its reach and past it) and eat.
    EXPECT_TRUE(RunUntil([&] { return first->isOver && second->isOver; }, 5));
    EXPECT_EQ(second->currentStatus, BeastStatus::Eat);
    EXPECT_LT(glm::length(second->object().position() - player->object().position()), 1.0f);
}

// The ship is completed while a beast has him in sight: the level is won, and it stays won. The
// beast that was after him gives up and stands; nobody bites the lumberjack rowing away, and the
// one result is the win.
class WonLevel : public BeastScene {
protected:
    void CompleteTheShipWithABeastAfterHim(float gap) {
        LogCapture log;
        BeastBase* b = Beast({0, 0, 0});
        Place({0, 0, gap});
        auto shipTemplate = Resources::Load<Template>("Targets/Ship");
        ASSERT_TRUE(shipTemplate) << Resources::LastError();
        SceneObject* shipObj = shipTemplate->Instantiate(nullptr);
        shipObj->SetPosition({0, 0, gap});
        auto* ship = shipObj->GetComponent<TargetShip>();
        ship->InitValue(3);
        player->InitValue(3);
        ASSERT_TRUE(RunUntil([&] { return b->isSense; }, 1));
        for (int i = 0; i < 3; ++i) player->AddWood(nullptr);  // the last wood comes in as it roars
        ASSERT_TRUE(RunUntil([&] { return ship->isOver; }, 1));
        EXPECT_TRUE(gm->IsResultDecided());
        const Vec3 beastAt = b->object().position();
        Run(9);
        EXPECT_FALSE(player->isDie);
        EXPECT_TRUE(player->isOver) << "he rows away";
        EXPECT_EQ(b->currentStatus, BeastStatus::Idle);
        EXPECT_LT(glm::length(b->object().position() - beastAt), 0.05f);
        EXPECT_EQ(log.Count("level_completed"), 1);
        EXPECT_EQ(log.Count("level_failed"), 0);
    }
};

// Close by, the beast would bite during the escape, before the result is due.
TEST_F(WonLevel, NoBiteDuringTheEscape) { CompleteTheShipWithABeastAfterHim(2.2f); }
// Farther away, it would bite after the result screen has opened.
TEST_F(WonLevel, NoBiteBehindTheResultScreen) { CompleteTheShipWithABeastAfterHim(3.5f); }

using Trapped = BeastScene;

TEST_F(Trapped, ABeastCaughtWhileChasingLetsGoAndLaterResumesItsWaypoint) {
    // Patrol from the birth point to W1 behind it; the lumberjack arms the trap on the way and
    // waits beyond it.
    Place({0, 0, -6});
    AttemptLog::LevelStarted(1, 1);
    auto lured = [] { return AttemptLog::Current()->attempts().back().lured; };
    BeastBase* b = Beast({0, 0, 0}, {{0, 0, -5}});
    TrapNet* trap = Trap({{0, 0, -6}, {6, 0, 6}, {-6, 0, 6}});
    ASSERT_TRUE(RunUntil([&] { return trap->isStartTrap; }, 0.5f));
    Place({0, 0, -9});
    ASSERT_TRUE(RunUntil([&] { return b->isFind; }, 5));
    EXPECT_EQ(b->currentPathIndex, 1);
    EXPECT_EQ(player->lockEnemyCount, 1);

    ASSERT_TRUE(RunUntil([&] { return b->isInTrap; }, 4));
    EXPECT_EQ(lured(), 1) << "he led it in";
    EXPECT_EQ(player->lockEnemyCount, 0);
    EXPECT_FALSE(b->isFind || b->isSense);
    EXPECT_EQ(Target(b), nullptr);
    EXPECT_EQ(Speed(b), 0);
    EXPECT_EQ(b->currentStatus, BeastStatus::InTrap);
    EXPECT_FALSE(b->patrolArea->object().activeSelf());
    EXPECT_EQ(audio->srcSfx->clip(), audio->inTrap);

    // Held for ten seconds, standing.
    const Vec3 at = b->object().position();
    Run(9.9f);
    ASSERT_TRUE(b->isInTrap);
    EXPECT_LT(glm::length(b->object().position() - at), 1e-3f);
    Place({20, 0, 20});  // he slips away meanwhile
    ASSERT_TRUE(RunUntil([&] { return !b->isInTrap; }, 0.3f));
    EXPECT_EQ(b->currentStatus, BeastStatus::Walk);
    EXPECT_EQ(Target(b), b->pathList[1].get());
    EXPECT_EQ(Speed(b), 2);
    EXPECT_FALSE(b->isFind);
    Patrol* view = b->patrolArea.get();
    EXPECT_TRUE(view->object().activeSelf());
    EXPECT_EQ(view->showArea->sharedMaterial, view->veiwMaterialWhite);
    EXPECT_TRUE(view->fieldOfView->detecting());

    // Caught again without a new notice: no lock to let go.
    b->InTrap(trap);
    EXPECT_TRUE(b->isInTrap);
    EXPECT_EQ(player->lockEnemyCount, 0);
    b->InTrap(trap);  // and a repeated catch is absorbed
    EXPECT_EQ(engine.routines().Count(b), 1u);
    EXPECT_EQ(lured(), 1) << "caught on its patrol, it was not led in";
}

TEST_F(Trapped, ACatchDuringTheAlertEndsItAndTheNextNoticeStartsAfresh) {
    Place(kAhead);
    AttemptLog::LevelStarted(1, 1);
    auto attempt = [] { return AttemptLog::Current()->attempts().back(); };
    BeastBase* b = Beast({0, 0, 0});
    TrapNet* trap = Trap({{8, 0, 8}});
    ASSERT_TRUE(RunUntil([&] { return b->isSense; }, 1));
    Run(0.3f);
    EXPECT_EQ(attempt().sightings, 1);
    b->InTrap(trap);
    EXPECT_FALSE(b->exclamationMark->object().activeSelf());
    EXPECT_EQ(b->findTimer, 0);
    EXPECT_EQ(player->lockEnemyCount, 0);
    Run(10);
    EXPECT_EQ(attempt().lured, 1) << "caught while it was after him";
    ASSERT_FALSE(b->isInTrap);
    // Seen again: a whole new alert, with its roar.
    ASSERT_TRUE(RunUntil([&] { return b->isSense && b->findTimer > 0; }, 1));
    EXPECT_EQ(b->currentStatus, BeastStatus::Roar);
    EXPECT_TRUE(b->exclamationMark->object().activeSelf());
    EXPECT_EQ(player->lockEnemyCount, 1);
    // Each notice is a sighting of the attempt; the searches of one alert and chase are not.
    Run(2);
    EXPECT_TRUE(b->isFind);
    EXPECT_EQ(attempt().sightings, 2);
    EXPECT_EQ(attempt().lured, 1);
}

TEST_F(Trapped, ABeastCaughtInTheMiddleOfAnAttackCanBiteAfterItsRelease) {
    Place(kInReach);
    BeastBase* b = Beast({0, 0, 0});
    TrapNet* trap = Trap({{8, 0, 8}});
    ASSERT_TRUE(RunUntil([&] { return b->currentStatus == BeastStatus::Attack; }, 3));
    Run(0.1f);
    ASSERT_FALSE(b->animationEvent->isCanAtk);  // AttackStart came, the bite not yet
    b->InTrap(trap);
    Run(10.1f);
    ASSERT_FALSE(b->isInTrap);
    // He stayed in reach: it notices him again and this attack ends in a bite.
    EXPECT_TRUE(RunUntil([&] { return player->isDie; }, 4));
}

}  // namespace
}  // namespace beasts
