/*
 * Plays the game's templates headlessly: a level is built through GameScene, inspected, then
 * stepped frame by frame by the engine. CreateScene has to come first in a test, because the
 * level, its player and its trees are reached through scene->level. Two tests then steer the
 * lumberjack by writing the phase and joystick fields of a GameManager whose own component is
 * switched off. Results are read from the shared objects after a stretch of simulated time, so the
 * outcome depends on frame counts and not on the clock.
 */
#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/LevelCamera.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "player/PlayerAnimationEvent.h"
#include "player/PlayerControl.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"
#include "trees/Tree.h"
#include "trees/TreeSpawner.h"
#include "trees/Wood.h"

using namespace platform;

namespace {

// The game's own templates, read from data/ and played on a small scene.
class GameTemplates : public ::testing::Test {
protected:
    // Pools, saved data and the template cache outlive a single test, so they are emptied before
    // any object is made. The camera gets its tag and play pose before the manager and scene
    // components are added.
    void SetUp() override {
        ObjectPoolManager::instance().Destroy();
        G::dc() = DataCenter{};
        Resources::ClearCache();
        SceneObject* cam = NewObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->SetPosition(LevelCamera::kPlayCameraPosition);
        cam->SetEulerAngles(LevelCamera::kPlayCameraEuler);
        gm = NewObject("GameManager")->AddComponent<GameManager>();
        gm->SetEnabled(false);
        scene = NewObject("GameScene")->AddComponent<GameScene>();
    }
    void TearDown() override { Resources::ClearCache(); }
    // Being a member, the engine exists before SetUp runs and is destroyed after TearDown. The two
    // pointers below are borrowed; the fixture does not delete them.
    Engine engine;
    GameManager* gm = nullptr;
    GameScene* scene = nullptr;
};

TEST_F(GameTemplates, EveryLevelLoadsWithItsLumberjackTreesAndNeed) {
    LogCapture log;
    const int needs[] = {10, 12, 16, 18, 24, 24, 25, 30, 36, 36, 40, 40};
    for (int n = 1; n <= 12; ++n) {
        scene->CreateScene(n);
        // ASSERT and not EXPECT, since the next line dereferences the level; the player is guarded
        // the same way.
        ASSERT_TRUE(scene->level) << n;
        LevelControl& level = *scene->level;
        EXPECT_EQ(level.needWood, needs[n - 1]) << n;
        ASSERT_TRUE(level.player) << n;
        EXPECT_EQ(level.player->needWood, needs[n - 1]) << n;
        EXPECT_TRUE(level.target) << n;
        EXPECT_TRUE(level.player->object().CompareTag("Player"));
        EXPECT_NEAR(level.player->object().position().x, 6.4f, 1e-4f);
        EXPECT_NEAR(level.player->object().position().z, 1.0f, 1e-4f);
        for (TreeSpawner* s : level.object().GetComponentsInChildren<TreeSpawner>()) {
            // An upper bound, not an equality: a spawner may hold fewer trees than its treeCount.
            EXPECT_LE(static_cast<int>(s->treeList.size()), s->treeCount) << n;
            for (auto& t : s->treeList) EXPECT_EQ(t->parent(), &s->object());
        }
        EXPECT_GE(level.object().GetComponentsInChildren<Tree>().size(), 2u) << n;
        for (Tree* t : level.object().GetComponentsInChildren<Tree>()) {
            EXPECT_EQ(t->poolName, "TreePool_" + EnumName(t->type));
            EXPECT_TRUE(t->object().CompareTag("Tree"));
        }
        // One frame passes between destroying a level and building the next, so the engine steps
        // before the new trees are looked up.
        Destroy(&level.object());
        engine.RunFrame(0.02f);
    }
    for (const std::string& l : log.lines()) EXPECT_EQ(l.find("error"), std::string::npos) << l;
}

TEST_F(GameTemplates, TheLumberjackHasTheNamedPartsHisCodeLooksFor) {
    scene->CreateScene(1);
    PlayerControl& pc = *scene->level->player;
    SceneObject& root = pc.object();
    ASSERT_TRUE(root.FindChild("PlayerBody"));
    EXPECT_TRUE(root.FindChild("PlayerBody")->GetComponent<Collider>());
    ASSERT_TRUE(root.FindChild("AtkArea"));
    EXPECT_TRUE(root.FindChild("AtkArea")->GetComponent<Collider>()->isTrigger());
    EXPECT_TRUE(root.GetComponent<Collider>()->isTrigger());
    EXPECT_TRUE(root.GetComponent<Rigidbody>()->freezeRotation().y);
    for (const Ref<SceneObject>* link : {&pc.collectWood, &pc.needWoodCanvas, &pc.bloodFx, &pc.atkAxe, &pc.normalAxe, &pc.ship,
                                         &pc.oar, &pc.woodFlyPos, &pc.modle, &pc.numbers})
        EXPECT_TRUE(*link);
    EXPECT_TRUE(pc.m_animator && pc.animationEvent && pc.bgImg && pc.needWoodText && pc.change && pc.bodywood);
    // No frame has run yet: the label still shows the text 7/20, although the first level's need
    // is 10.
    EXPECT_EQ(pc.needWoodText->text, "7/20");
    // The stacked piece carries Wood but nothing its pick-up trigger could report.
    SceneObject* piece = pc.bodywood->Instantiate(nullptr);
    EXPECT_TRUE(piece->GetComponent<Wood>());
    EXPECT_TRUE(piece->GetComponentsInChildren<Collider>(true).empty());
    // The axe and the ship are read after a frame has run, unlike the links above.
    engine.RunFrame(0.02f);
    EXPECT_FALSE(pc.atkAxe->activeSelf());
    EXPECT_FALSE(pc.ship->activeSelf());
}

TEST_F(GameTemplates, TheLumberjackChopsARealTreeDownAndStacksItsWood) {
    LogCapture log;
    scene->CreateScene(1);
    PlayerControl& pc = *scene->level->player;
    // The first tree ahead stands 1.8 m away: a short push brings it into reach.
    gm->gp = GamePhase::Play;
    gm->joystick.m_fRockerValue = 1;
    gm->joystick.m_vRockerDirection = {0, 1};
    engine.RunSeconds(0.5f, 1 / 60.0f);
    // The stick is released after 30 frames of pushing. No frame runs from here to the next
    // RunSeconds, so the tree and the swing are seen as the push left them.
    gm->joystick.m_fRockerValue = 0;
    gm->joystick.m_vRockerDirection = {0, 0};
    Tree* tree = pc.currentTree.get();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(pc.atkAxe->activeSelf());
    EXPECT_TRUE(pc.Swinging()) << pc.m_animator->state();
    // The full number of sections. The blows lower trunkCount, while trunkList gives the size to
    // compare with.
    int sections = static_cast<int>(tree->trunkList.size());
    float crown = tree->leaf->position().y;
    engine.RunSeconds(0.6f, 1 / 60.0f);
    EXPECT_LT(tree->trunkCount, sections);
    EXPECT_LT(tree->leaf->position().y, crown - 0.2f);  // the crown came down a section
    // Half a second for each section and 1.5 s to spare: a trunk of 4 sections gets 3.5 s.
    engine.RunSeconds(0.5f * sections + 1.5f, 1 / 60.0f);
    EXPECT_FALSE(tree->object().activeSelf());  // felled and back in its pool
    EXPECT_GE(pc.woodCount, sections);
    EXPECT_EQ(static_cast<int>(pc.woodList.size()), pc.woodCount);
    for (const std::string& l : log.lines()) EXPECT_EQ(l.find("error"), std::string::npos) << l;
}

// With the game's own clips: a swing begun while he runs keeps his legs running (the swing's own
// legs stand braced, and he would glide at full speed), and the swing lands its blow.
TEST_F(GameTemplates, ASwingWhileHeRunsKeepsHisLegsRunning) {
    scene->CreateScene(1);
    PlayerControl& pc = *scene->level->player;
    gm->gp = GamePhase::Play;
    gm->joystick.m_fRockerValue = 1;  // at full speed to the first tree ahead, and on into it
    gm->joystick.m_vRockerDirection = {0, 1};
    Animator& anim = *pc.m_animator;
    SceneObject* leg = anim.object().FindChild("LegL");
    ASSERT_TRUE(leg);
    // Reversed extremes, so the first sampled angle replaces both.
    float legLo = 1e9f, legHi = -1e9f;
    int swingFrames = 0;
    // At most 120 frames, two seconds, and fewer once 30 swing frames are counted.
    for (int i = 0; i < 120 && swingFrames < 30; ++i) {
        engine.RunFrame(1 / 60.0f);
        // Frames of plain movement and of blending between clips are skipped; otherwise a stride
        // from the run itself could widen the measured range.
        if (anim.state() == "Idle" || anim.state() == "Walk" || anim.state() == "Run" || anim.inTransition()) continue;
        ASSERT_EQ(anim.state(), "AtkRun") << "he swings at full stick";
        ++swingFrames;
        const float l = math::ToEuler(leg->localRotation()).x;
        legLo = std::min(legLo, l), legHi = std::max(legHi, l);
    }
    ASSERT_EQ(swingFrames, 30) << "no swing within two seconds";
    EXPECT_GT(legHi - legLo, 60) << "the legs stride as in the run";
    Tree* tree = pc.currentTree.get();
    ASSERT_TRUE(tree);
    // Felling removes sections from the count, so any value below the list's size proves a hit.
    EXPECT_LT(tree->trunkCount, static_cast<int>(tree->trunkList.size())) << "the swing lands its blow";
}

}  // namespace
