#include <gtest/gtest.h>

#include "player/LumberScene.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "ui/ResultUI.h"

namespace {

using namespace platform;
using lumber::LumberTest;

// A build target at `at`: a trigger volume, `stages` build stages and its display.
struct Target {
    SceneObject* root;
    SceneObject* stages;
    ui::Text* text;
};

// The box is 3 x 2 x 3 with its centre 1 m up, so it covers 1.5 m to each side of `at` and heights
// 0 to 2. Canvas sits beside Stages, not under it, which is why the fixtures reach it through the
// stages' parent.
Target MakeTargetObject(const char* name, Vec3 at, int stages) {
    SceneObject* root = NewObject(name);
    root->SetLayer(Layers::NameToLayer("Trigger"));
    root->SetPosition(at);
    auto* box = root->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({3, 2, 3});
    box->SetCenter({0, 1, 0});
    SceneObject* holder = NewObject("Stages", root);
    for (int i = 0; i < stages; ++i) NewObject("Stage" + std::to_string(i), holder);
    SceneObject* canvas = NewObject("Canvas", root);
    auto* text = NewObject("Text", canvas)->AddComponent<ui::Text>();
    return {root, holder, text};
}

class ShipTest : public LumberTest {
protected:
    void SetUp() override {
        LumberTest::SetUp();
        MakeShip(25);
    }
    // A ship of four stages needing `need` pieces, at (20, 0, 20), started.
    void MakeShip(int need) {
        Target t = MakeTargetObject("Ship", {20, 0, 20}, 4);
        stages = t.stages;
        auto s = std::make_unique<TargetShip>();
        s->ship = t.stages;
        s->canvas = t.stages->parent()->FindChild("Canvas");
        s->woodText = t.text;
        s->targetFx = NewObject("TargetFx", t.root);
        for (int i = 0; i < 2; ++i) s->upgradeFx.emplace_back(NewObject("UpFx" + std::to_string(i), t.root));
        s->loadctionFx = NewObject("Marker", t.root);
        s->escapeStarPos = NewObject("EscapeStart", t.root);
        s->escapeStarPos->SetPosition({20, 0, 24});
        s->escapeEndPos = NewObject("EscapeEnd", t.root);
        s->escapeEndPos->SetPosition({20, 0, 30});
        ship = static_cast<TargetShip*>(t.root->Attach(std::move(s)));
        ship->InitValue(need);
        pc->InitValue(need);
        auto* results = NewObject("Result")->AddComponent<ResultUI>();
        gm->resultUI = results;
        engine.RunFrame(0.02f);
        gm->gp = GamePhase::Play;
        ship->GameStart();
    }
    void Carry(int n) {
        for (int i = 0; i < n; ++i) pc->AddWood(nullptr);
    }
    void StandInside() {
        pc->object().SetPosition({20, 0, 20});
        pc->rb->SetVelocity(Vec3(0));
    }
    int StagesShown() const {
        int n = 0;
        for (SceneObject* s : stages->children()) n += s->activeSelf() ? 1 : 0;
        return n;
    }
    TargetShip* ship = nullptr;
    SceneObject* stages = nullptr;
};

// 25 pieces over the 3 stages still to grow give 25 / 3 = 8 per part. Stages show at 8 and 16, but
// the last one waits for the full 25 instead of 3 * 8 = 24.
TEST_F(ShipTest, TakesWoodAtItsPaceAndGrowsStageByStage) {
    EXPECT_EQ(StagesShown(), 1);  // stage 0 from the start
    EXPECT_EQ(ship->woodText->text, "25");
    EXPECT_EQ(ship->partValue, 8);
    Carry(25);
    StandInside();
    std::vector<int> stageAt;  // pieces in when each new stage showed
    std::vector<int> fxAt;     // which effect showed with it
    int shown = 1;
    bool fx0 = false;  // effect 0 was showing after the previous step
    // At 3 steps a piece, 25 pieces need about 75 steps; the limit of 200 only stops a ship that
    // never fills.
    for (int step = 0; step < 200 && ship->currentWood < 25; ++step) {
        engine.RunFrame(0.02f);
        if (StagesShown() != shown) {
            shown = StagesShown();
            stageAt.push_back(ship->currentWood);
            // The effect that came on with the stage: 0 if effect 0 just came on, else 1.
            fxAt.push_back(ship->upgradeFx[0]->activeSelf() && !fx0 ? 0 : 1);
            EXPECT_TRUE(ship->upgradeFx[static_cast<size_t>(fxAt.back())]->activeSelf());
        }
        // Must come after the comparison above: at 25 pieces effect 0 counts as newly shown only
        // if it was off one step earlier.
        fx0 = ship->upgradeFx[0]->activeSelf();
    }
    EXPECT_EQ(stageAt, (std::vector<int>{8, 16, 25}));
    EXPECT_EQ(fxAt, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(ship->woodText->text, "0");
    EXPECT_TRUE(ship->isOver);
    EXPECT_TRUE(pc->woodList.empty());
}

// With a stage every two pieces the stages come 0.12 s apart and effect 0 shows again while its
// first showing is still up: every stage-up puff lasts its 0.8 s from its own showing.
TEST_F(ShipTest, StageUpPuffsCloseTogetherEachLastTheirTime) {
    Destroy(&ship->object());
    engine.RunFrame(0.02f);
    MakeShip(6);
    ASSERT_EQ(ship->partValue, 2);
    Carry(6);
    StandInside();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100 && ship->currentWood < 6; ++i) engine.RunFrame(0.02f);
        return ship->currentWood == 6;
    }());
    // The last stage showed effect 0 just now; it stays up 0.8 s, then goes.
    SceneObject* puff = ship->upgradeFx[0].get();
    ASSERT_TRUE(puff->activeSelf());
    for (float t = 0; t < 0.76f; t += 0.02f) {
        engine.RunFrame(0.02f);
        ASSERT_TRUE(puff->activeSelf()) << "cut short " << t << " s after the last stage";
    }
    engine.RunSeconds(0.1f, 0.02f);
    EXPECT_FALSE(puff->activeSelf());
}

TEST_F(ShipTest, PaceIsEveryThirdStepAndOnlyWhileInside) {
    Carry(10);
    StandInside();
    std::vector<int> takes;  // steps at which a piece was taken
    for (int step = 1; step <= 40; ++step) {
        int before = ship->currentWood;
        engine.RunFrame(0.02f);
        if (ship->currentWood != before) takes.push_back(step);
    }
    // Ten pieces at 3 steps each take about 30 steps, so 40 are enough to empty the stack.
    ASSERT_EQ(takes.size(), 10u);
    for (size_t i = 1; i < takes.size(); ++i) EXPECT_EQ(takes[i] - takes[i - 1], 3);
    // Leaving keeps the count; coming back continues it.
    pc->InitValue(30);
    Carry(5);
    pc->object().SetPosition({0, 0, 0});
    engine.RunFrames(20, 0.02f);
    EXPECT_EQ(ship->currentWood, 10);
    StandInside();
    engine.RunFrames(30, 0.02f);
    EXPECT_EQ(ship->currentWood, 15);
    // The display shows what is still missing: 25 - 15 = 10.
    EXPECT_EQ(ship->woodText->text, "10");
}

TEST_F(ShipTest, AnEmptyStackOrAnotherColliderTakesNothing) {
    StandInside();
    engine.RunFrames(20, 0.02f);
    EXPECT_EQ(ship->currentWood, 0);
    // Something else inside the volume is not the lumberjack.
    pc->object().SetPosition({0, 0, 0});
    SceneObject* crate = NewObject("Crate");
    // Half a metre up lies inside the trigger's height of 0 to 2, and the kinematic body keeps the
    // crate there.
    crate->SetPosition({20, 0.5f, 20});
    crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
    crate->AddComponent<BoxCollider>();
    // He holds wood while outside, so a take set off by the crate would show in both counts below.
    Carry(3);
    engine.RunFrames(20, 0.02f);
    EXPECT_EQ(ship->currentWood, 0);
    EXPECT_EQ(pc->woodList.size(), 3u);
}

TEST_F(ShipTest, TheLastPieceSendsTheLumberjackRowingAndWinsTheLevel) {
    ship->InitValue(2);
    Carry(2);
    StandInside();
    int steps = 0;
    while (!ship->isOver && steps++ < 100) engine.RunFrame(0.02f);
    ASSERT_TRUE(ship->isOver);
    // 24 steps are 0.48 s, just short of the half second; the two steps after it reach 0.52 s.
    engine.RunFrames(24, 0.02f);
    EXPECT_FALSE(pc->isOver);  // 0.5 s after the last piece
    engine.RunFrames(2, 0.02f);
    EXPECT_TRUE(pc->isOver);
    EXPECT_EQ(gm->gp, GamePhase::GameOver);
    EXPECT_TRUE(ship->targetFx->activeSelf());
    EXPECT_FALSE(stages->activeSelf());
    EXPECT_EQ(gm->resultUI->shown, -1);
    engine.RunFrames(151, 0.02f);  // the result 3 s after the escape began
    EXPECT_EQ(gm->resultUI->shown, 1);
}

// A ladder with 3 stages that needs 6 pieces, in a level that itself asks for 10.
class LadderTest : public LumberTest {
protected:
    void SetUp() override {
        LumberTest::SetUp();
        Target t = MakeTargetObject("Ladder", {-10, 0, -10}, 3);
        stages = t.stages;
        auto l = std::make_unique<Ladder>();
        l->needWood = 6;
        l->ladder = t.stages;
        l->canvas = t.stages->parent()->FindChild("Canvas");
        l->woodText = t.text;
        l->woodPos = NewObject("WoodPos", t.root);
        l->climbPos = NewObject("ClimbPos", t.root);
        l->climbPos->SetPosition({-10, 0, -9});
        l->climbPos->SetEulerAngles({0, 180, 0});
        l->stopClimbPos = NewObject("Top", t.root);
        l->stopClimbPos->SetPosition({-10, 3, -9.5f});
        l->climbFx = NewObject("ClimbFx", t.root);
        ladder = static_cast<Ladder*>(t.root->Attach(std::move(l)));
        pc->InitValue(10);
        engine.RunFrame(0.02f);
        gm->gp = GamePhase::Play;
        ladder->GameStart();
    }
    int StagesShown() const {
        int n = 0;
        for (SceneObject* s : stages->children()) n += s->activeSelf() ? 1 : 0;
        return n;
    }
    Ladder* ladder = nullptr;
    SceneObject* stages = nullptr;
};

TEST_F(LadderTest, AddsItsNeedTakesEveryElevenStepsGrowsAndStartsTheClimb) {
    EXPECT_EQ(pc->needWood, 16);  // the ladder's need on top of the level's
    // Two stages are left to grow, so each part is 6 / 2 = 3 pieces and new stages show at 3 and
    // 6.
    EXPECT_EQ(ladder->partValue, 3);
    for (int i = 0; i < 6; ++i) pc->AddWood(nullptr);
    pc->object().SetPosition({-10, 0, -10});
    std::vector<int> stageAt;
    int shown = StagesShown();
    int steps = 0;
    int firstTakeStep = -1;
    while (!ladder->isOver && steps < 200) {
        engine.RunFrame(0.02f);
        ++steps;
        if (ladder->currentWood == 1 && firstTakeStep < 0) firstTakeStep = steps;
        if (StagesShown() != shown) {
            shown = StagesShown();
            stageAt.push_back(ladder->currentWood);
        }
    }
    EXPECT_EQ(stageAt, (std::vector<int>{3, 6}));
    EXPECT_GE(firstTakeStep, 11);
    // Five takes follow the first, 11 steps apart: 55 steps, with 2 to spare.
    EXPECT_LE(steps - firstTakeStep, 5 * 11 + 2);  // a take every eleventh step
    EXPECT_TRUE(pc->isStopOperate);  // the climb started in the step of the last piece
    EXPECT_TRUE(ladder->climbFx->activeSelf());
    EXPECT_FALSE(ladder->canvas->activeSelf());
    // No piece can be drawn any more: all six went into the ladder and the climb has begun.
    EXPECT_FALSE(pc->ReduceWood(ladder->woodPos.get()));
}

}  // namespace
