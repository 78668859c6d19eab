#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow/GameView.h"
#include "player/LumberScene.h"
#include "platform/core/Log.h"
#include "trees/ItemDrop.h"

using namespace platform;

AXE_COMPONENT_NAMED(lumber::StateSpy, StateSpy);

namespace lumber {
namespace {

// The direction from the tree to a piece on the ground, degrees in [0, 360) from +x towards +z.
float AngleOf(const Tree& t, const SceneObject& piece) {
    // PointToAngle can return a negative angle; -150, for example, becomes 210, so the ranges in
    // the cases can be written without a sign.
    float a = G::PointToAngle(t.GetPosition(), piece.position());
    return a < 0 ? a + 360 : a;
}

// Keeps the lumberjack far from the origin, where most cases put their tree, so that his triggers
// do not react to trees or wood by accident.
class TreeTest : public LumberTest {
protected:
    void SetUp() override {
        LumberTest::SetUp();
        pc->object().SetPosition({-20, 0, -20});  // out of the way unless a case brings him
        engine.RunFrame(0.02f);
    }
    // Returns a tree that has had 0.6 s, 30 steps, to settle after being placed and can take a
    // blow.
    Tree* Grown(Vec3 at) {
        Tree* t = PlaceTree(at);
        engine.RunSeconds(0.6f, 0.02f);
        return t;
    }
};

// ---------------------------------------------------------------- blows

TEST_F(TreeTest, EachBlowTakesOneSectionAndThrowsOneToThreePiecesAwayFromTheStriker) {
    Tree* tree = Grown({0, 0, 0});
    SceneObject* striker = NewObject("Striker");
    striker->SetPosition({2, 0, 0});  // due east: currentAngle 0
    int thrown = 0;
    for (int blow = 0; blow < 3; ++blow) {
        // The pieces of one blow are found by comparing the thrown wood before and after it, since
        // pieces from earlier blows are still lying about.
        auto before = ThrownWood();
        tree->BeCut(1, striker);
        EXPECT_FALSE(tree->isCanCuted);
        EXPECT_EQ(tree->trunkCount, 2 - blow);
        EXPECT_FALSE(tree->trunkList[static_cast<size_t>(2 - blow)]->activeSelf());  // the lowest first
        EXPECT_EQ(tree->currentAngle, 0);
        auto after = ThrownWood();
        std::vector<Wood*> fresh;
        for (Wood* w : after)
            if (std::find(before.begin(), before.end(), w) == before.end()) fresh.push_back(w);
        ASSERT_EQ(static_cast<int>(fresh.size()), tree->partWoods);
        EXPECT_GE(tree->partWoods, 1);
        EXPECT_LE(tree->partWoods, 3);
        thrown += tree->partWoods;
        // The striker is at angle 0, so the opposite side is 180, and the first piece lands in 150
        // to 209 around it.
        float first = AngleOf(*tree, fresh[0]->object());
        EXPECT_GE(first, 150 - 0.01f);
        EXPECT_LE(first, 209 + 0.01f);
        for (size_t i = 0; i < fresh.size(); ++i) {
            Vec3 p = fresh[i]->object().position();
            EXPECT_NEAR(math::DistanceXZ(p, tree->GetPosition()), 0.3f, 1e-4f);
            EXPECT_NEAR(p.y, 0.4f, 1e-4f);
            if (i > 0) {
                // Each further piece is turned 50 to 59 degrees on from the one before. With three
                // pieces the last lies between 150 + 50 + 50 = 250 and 209 + 59 + 59 = 327.
                float step = math::WrapAngle(AngleOf(*tree, fresh[i]->object()) - AngleOf(*tree, fresh[i - 1]->object()));
                EXPECT_GE(step, 50 - 0.01f);
                EXPECT_LE(step, 59 + 0.01f);
            }
        }
        engine.RunFrame(0.02f);  // the next frame step re-arms it
        EXPECT_TRUE(tree->isCanCuted);
    }
    // Three blows with one to three pieces each give 3 to 9 in total.
    EXPECT_GE(thrown, 3);
    EXPECT_LE(thrown, 9);
    // With its last section gone the tree no longer blocks or reports contacts.
    EXPECT_FALSE(tree->object().GetComponent<Collider>()->enabled());
}

TEST_F(TreeTest, ABlowWithNothingLeftRemovesNothingAndABlowWithNoStrikerThrowsAnywhere) {
    Tree* tree = Grown({0, 0, 0});
    tree->BeCut(1);
    EXPECT_GE(tree->currentAngle, 0);
    EXPECT_LT(tree->currentAngle, 360);
    // The direction drawn without a striker is a whole number of degrees, 0 to 359.
    EXPECT_EQ(tree->currentAngle, std::floor(tree->currentAngle));
    tree->trunkCount = 0;
    size_t pieces = ThrownWood().size();
    tree->BeCut(1);
    EXPECT_EQ(ThrownWood().size(), pieces);
    EXPECT_EQ(tree->trunkCount, 0);
}

TEST_F(TreeTest, ThrownPiecesLandOnTheirSideAndArmOnlyAfterLanding) {
    Tree* tree = Grown({0, 0, 0});
    tree->BeCut(1);
    Wood* w = ThrownWood().front();
    // The piece's own component stays off during the throw, so it cannot be picked up in the air.
    EXPECT_FALSE(w->enabled());
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_TRUE(w->enabled());
    EXPECT_NEAR(w->object().position().y, 0.2f, 1e-4f);
    // Lying on its side is a turn of -90 degrees about z, which WrapAngle brings to 270 whichever
    // way the angles are reported.
    EXPECT_NEAR(math::WrapAngle(w->object().eulerAngles().z), 270.0f, 0.5f);
    EXPECT_TRUE(w->m_bIsActive);  // it touched the ground and the tree
}

TEST_F(TreeTest, TheLastBlowStartsOneDestructionAndTheTreeReturnsRenewedToItsPool) {
    SceneObject* patch = NewObject("Patch");
    auto* spawner = patch->AddComponent<TreeSpawner>();
    spawner->treeCount = 5;
    Tree* tree = PlaceTree({0, 0, 0});
    tree->object().SetParent(patch, true);
    Tree* other = PlaceTree({3, 0, 0});
    other->object().SetParent(patch, true);
    spawner->treeList = {&tree->object(), &other->object()};
    engine.RunSeconds(0.6f, 0.02f);
    ASSERT_EQ(spawner->startTree, 2);
    std::vector<Vec3> placed;
    for (auto& s : tree->trunkList) placed.push_back(s->localPosition());

    for (int i = 0; i < 3; ++i) {
        tree->BeCut(1);
        engine.RunFrame(0.02f);
    }
    EXPECT_TRUE(tree->isDestroying());
    EXPECT_EQ(spawner->startTree, 1);
    EXPECT_EQ(spawner->treeList.size(), 1u);
    engine.RunSeconds(0.3f, 0.02f);
    EXPECT_TRUE(tree->object().activeSelf());
    EXPECT_LT(tree->object().localScale().x, 1);
    engine.RunSeconds(0.3f, 0.02f);
    EXPECT_FALSE(tree->object().activeSelf());
    EXPECT_EQ(spawner->startTree, 1);  // told once
    EXPECT_EQ(tree->trunkCount, 3);
    EXPECT_EQ(tree->object().localScale(), Vec3(1));
    EXPECT_TRUE(tree->object().GetComponent<Collider>()->enabled());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(tree->trunkList[i]->activeSelf());
        EXPECT_LT(glm::length(tree->trunkList[i]->localPosition() - placed[i]), 1e-3f) << i;
    }

    // Handed out again elsewhere it grows in from nothing like a new tree (no frame shows it at full
    // size first), then stands with its crown on top.
    SceneObject* again = pools->GetGameObject("TreePool_TreeHeight", {6, 0, 6}, Vec3(0), 0);
    EXPECT_EQ(again, &tree->object());
    EXPECT_EQ(tree->object().localScale(), Vec3(0));
    engine.RunSeconds(0.24f, 0.02f);
    EXPECT_GT(tree->object().localScale().x, 0.3f);
    EXPECT_LT(tree->object().localScale().x, 1.0f);
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_TRUE(tree->isCanCuted);
    EXPECT_EQ(tree->object().localScale(), Vec3(1));
    EXPECT_NEAR(tree->leaf->position().y, 1.9f, 0.05f);
    EXPECT_NEAR(tree->trunkList[2]->position().y, 0.25f, 0.02f);
    tree->BeCut(1);
    EXPECT_FALSE(tree->leafFx->child(2)->activeSelf() == false);
}

// A new tree that the pool makes in the middle of a frame (a patch growing back) enters the world
// at scale 0: the frame's drawing never shows it at full size before its grow-in.
TEST_F(TreeTest, ANewTreeFromThePoolEntersTheWorldAtNothing) {
    struct Maker : Behaviour {
        ObjectPoolManager* pools = nullptr;
        SceneObject* made = nullptr;
        Vec3 scaleWhenMade{-1};
        void FrameStep() override {
            if (made) return;
            made = pools->GetGameObject("TreePool_TreeMid", {4, 0, 4}, Vec3(0), 0);
            if (made) scaleWhenMade = made->localScale();
        }
    };
    auto* maker = NewObject("Maker")->AddComponent<Maker>();
    maker->pools = pools;
    engine.RunFrame(0.02f);
    ASSERT_TRUE(maker->made);
    EXPECT_EQ(maker->scaleWhenMade, Vec3(0));
    EXPECT_LT(maker->made->localScale().x, 0.2f) << "as it is drawn in its first frame";
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_EQ(maker->made->localScale(), Vec3(1));
}

TEST_F(TreeTest, SectionsAboveARemovedOneDropStraightDown) {
    Tree* tree = Grown({0, 0, 0});
    float leafY = tree->leaf->position().y;
    tree->BeCut(1);
    // Long enough both for the drop and for the burst's 1.2 s to run out.
    engine.RunSeconds(1.3f, 0.02f);
    EXPECT_NEAR(tree->leaf->position().y, leafY - 0.5f, 0.05f);
    // The middle section has come down from 0.75 to 0.25, the place of the removed lowest one.
    EXPECT_NEAR(tree->trunkList[1]->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(tree->trunkList[1]->position().x, 0.0f, 1e-3f);
    // The burst shows where the crown was at the blow, and goes after 1.2 s.
    EXPECT_FALSE(tree->leafFx->child(2)->activeSelf());
    tree->BeCut(1);
    EXPECT_TRUE(tree->leafFx->child(1)->activeSelf());
    // The burst follows the crown's lowered height instead of staying where the first one was.
    EXPECT_NEAR(tree->leafFx->child(1)->localPosition().y, tree->leaf->localPosition().y, 1e-4f);
    engine.RunSeconds(1.3f, 0.02f);
    EXPECT_FALSE(tree->leafFx->child(1)->activeSelf());
}

TEST_F(TreeTest, TheCrownTurnsSeeThroughOnlyForTheAxeReach) {
    Tree* tree = Grown({0, 0, 0});
    MeshRenderer* mr = tree->leaf->GetComponent<MeshRenderer>();
    // Noted while he is still far away, so that the switch back can be compared with the original
    // material.
    auto normal = mr->sharedMaterial;
    pc->object().SetPosition({0, 0, -0.7f});  // his body and pick-up trigger reach the tree too
    pc->object().SetEulerAngles({0, 0, 0});
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(mr->sharedMaterial, tree->translucent);
    pc->object().SetPosition({0, 0, -1.7f});  // only the pick-up trigger still overlaps
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(mr->sharedMaterial, normal);
}

// Standing behind a tree, seen from the camera, the lumberjack would be hidden whole by its crown:
// the crown turns see-through while it is in the way, and back once he has walked out from behind.
TEST_F(TreeTest, ACrownBetweenTheCameraAndTheLumberjackTurnsSeeThrough) {
    pc->object().SetPosition({6.4f, 0, 1});
    // On the line from the camera to his chest, at the crown's height: 0.9 m behind him as seen
    // from above (out of his reach and his body).
    Tree* tree = Grown({6.4f, 0, 0.1f});
    MeshRenderer* mr = tree->leaf->GetComponent<MeshRenderer>();
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(mr->sharedMaterial, tree->translucent) << "the crown hides him";
    pc->object().SetPosition({9.4f, 0, 1});
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(mr->sharedMaterial, tree->leafstart);
}

// ---------------------------------------------------------------- spawner

class SpawnerTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        scene = NewObject("GameScene")->AddComponent<GameScene>();
        // The scene holder made the pools from the game data; trees here come from code templates.
        for (TreeType t : {TreeType::TreeHeight, TreeType::TreeMid, TreeType::TreeShort})
            pools->Find("TreePool_" + EnumName(t))->SetPrefab(TreeTemplate(t, 2));
        patch = NewObject("Patch");
        // The patch is raised by half a metre so that the cases can tell planting on the ground
        // from planting at the patch's own height.
        patch->SetPosition({0, 0.5f, 0});
        spawner = patch->AddComponent<TreeSpawner>();
        spawner->Radius = 3;
        spawner->interval = 1;
    }
    // Cuts the tree down and waits until it is back in its pool. The loop has to end on the count
    // of 0 at once, because the return sets trunkCount to 3 again.
    void Fell(SceneObject* tree) {
        Tree* t = tree->GetComponent<Tree>();
        while (t->trunkCount > 0) {
            t->BeCut(1);
            engine.RunFrame(0.02f);
        }
        engine.RunSeconds(0.6f, 0.02f);
    }
    GameScene* scene = nullptr;
    SceneObject* patch = nullptr;
    TreeSpawner* spawner = nullptr;
};

TEST_F(SpawnerTest, AFelledPatchGrowsBackTogetherOnceTheLumberjackHasBeenAwayThreeSeconds) {
    spawner->treeCount = 5;
    for (int i = 0; i < 5; ++i) {
        Tree* t = PlaceTree({-2.0f + i, 0, 0});
        t->object().SetParent(patch, true);
        spawner->treeList.emplace_back(&t->object());
    }
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_EQ(spawner->startTree, 5);
    std::vector<Ref<SceneObject>> first = spawner->treeList;
    for (int i = 0; i < 4; ++i) Fell(first[static_cast<size_t>(i)].get());
    engine.RunSeconds(4.0f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 1u);  // guarding: nothing grows back yet

    // The lumberjack stands in the patch while the last tree falls: the wait starts when he leaves,
    // and stepping back in pauses it without starting it over.
    pc->object().SetPosition({0, 0, 1});
    Fell(first[4].get());
    EXPECT_EQ(spawner->startTree, 0);
    engine.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(spawner->timer, 0);
    pc->object().SetPosition({3, 0, 0.5f});  // exactly Radius away from the spawner's ground point: outside
    engine.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 0u);
    pc->object().SetPosition({0, 0, 1});
    engine.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 0u);
    pc->object().SetPosition({-20, 0, -20});
    engine.RunSeconds(0.9f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 0u);
    engine.RunSeconds(0.2f, 0.02f);
    ASSERT_EQ(spawner->treeList.size(), 5u);

    for (size_t i = 0; i < 5; ++i) {
        SceneObject* t = spawner->treeList[i].get();
        EXPECT_EQ(t->parent(), patch);
        EXPECT_NEAR(t->position().y, 0.5f, 1e-5f);  // on the patch's own ground, as on a plateau
        EXPECT_LE(math::DistanceXZ(t->position(), patch->position()), 3.0f + 1e-4f);
        Tree* tree = t->GetComponent<Tree>();
        EXPECT_EQ(tree->poolName, "TreePool_" + EnumName(tree->type));
        for (size_t j = 0; j < i; ++j) EXPECT_GE(math::DistanceXZ(t->position(), spawner->treeList[j]->position()), 1.0f);
    }
}

// Two spots in a circle of radius 0.2 are at most 0.4 apart, far below the spacing of 5, so the
// first tree shuts out the other three.
TEST_F(SpawnerTest, AnEmptyPatchPlantsItsTreesAndASpotSearchThatFindsNoRoomGivesUp) {
    spawner->treeCount = 4;
    spawner->Radius = 0.2f;
    spawner->interval = 5;  // room for one tree only
    LogCapture log;
    engine.RunSeconds(3.2f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 1u);
    // One message, not three: the round ends at the first tree that finds no spot.
    EXPECT_EQ(log.Count("no free spot after 100 draws"), 1);
    engine.RunSeconds(3.2f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 1u);
    // The spawner tries again after another wait, so 6.4 s in all give two failed rounds.
    EXPECT_EQ(log.Count("no free spot after 100 draws"), 2);
}

// The count of standing trees and the list are separate: an object the list does not hold lowers
// startTree but removes no entry.
TEST_F(SpawnerTest, UnknownTreesStillCountDownAndAFullerListAddsNothing) {
    spawner->treeCount = 1;
    Tree* a = PlaceTree({0, 0, 0});
    Tree* b = PlaceTree({2, 0, 0});
    spawner->treeList = {&a->object(), &b->object()};
    engine.RunFrame(0.02f);
    // The start value comes from the list's length, 2, and not from treeCount, 1.
    ASSERT_EQ(spawner->startTree, 2);
    SceneObject* stranger = NewObject("Stranger");
    spawner->ReduceTree(stranger);
    EXPECT_EQ(spawner->treeList.size(), 2u);
    EXPECT_EQ(spawner->startTree, 1);
    spawner->ReduceTree(stranger);
    spawner->ReduceTree(stranger);
    // Three reports against a count of 2: it stops at 0 and does not go negative.
    EXPECT_EQ(spawner->startTree, 0);
    // Nothing stands by the count, so the wait runs out, but the list's 2 entries already exceed
    // the 1 wanted.
    engine.RunSeconds(3.5f, 0.02f);
    EXPECT_EQ(spawner->treeList.size(), 2u);
    EXPECT_TRUE(spawner->isExit({0.5f, 0, 0}, 1));
    EXPECT_FALSE(spawner->isExit({1, 0, 5}, 1));
    // Height is ignored, so the point is 1 m from the tree at the origin, and only a smaller
    // distance counts as taken.
    EXPECT_FALSE(spawner->isExit({-1, 7, 0}, 1));  // exactly `interval` away on the ground: free
}

// ---------------------------------------------------------------- wood pieces

TEST_F(TreeTest, APieceArmsThreeTenthsAfterItsFirstContactAndFliesToTheLumberjack) {
    pc->InitValue(20);
    SceneObject* piece = pools->GetGameObject("WoodPool_TreeHeightWood", {0, 0.2f, 0}, Vec3(0), 0);
    Wood* w = piece->GetComponent<Wood>();
    w->SetEnabled(true);
    engine.RunFrame(0.02f);
    ASSERT_TRUE(w->m_bStart);  // it touches the ground
    pc->object().SetPosition({0, 0, -0.8f});
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_FALSE(w->m_bIsPickedUp);  // reported, but not armed yet
    // The autopilot's view: a piece on the ground to go for, not once it flies to him.
    auto toGoFor = [piece] {
        GameView view;
        GameView::Read(view);
        return std::any_of(view.pieces.begin(), view.pieces.end(), [piece](const GameView::Piece& p) { return p.object.get() == piece; });
    };
    EXPECT_TRUE(toGoFor());
    engine.RunSeconds(0.12f, 0.02f);
    EXPECT_TRUE(w->m_bIsPickedUp);
    EXPECT_FALSE(toGoFor()) << "flying to him";
    EXPECT_FALSE(piece->GetComponent<Collider>()->enabled());
    Vec3 at = piece->position();
    w->PickedUp(pc->woodFlyPos.get());  // a second report while flying changes nothing
    EXPECT_TRUE(w->m_bIsPickedUp);

    // It ends its flight in the first frame step within 0.2 m of the target.
    float d = glm::length(pc->woodFlyPos->position() - at);
    int frames = 0;
    while (piece->activeSelf() && frames < 100) {
        engine.RunFrame(0.02f);
        ++frames;
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil((d - 0.2f) / 0.2f)) + 1);
    EXPECT_EQ(pc->woodCount, 1);
    EXPECT_FALSE(w->m_bStart);
    EXPECT_TRUE(piece->GetComponent<Collider>()->enabled());

    // Taken again from its pool it arms again on its next first contact.
    SceneObject* again = pools->GetGameObject("WoodPool_TreeHeightWood", {5, 0.2f, 5}, Vec3(0), 0);
    EXPECT_EQ(again, piece);
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_TRUE(w->m_bIsActive);
}

// The level needs two more pieces and three lie at his feet: two fly to him, the third stays on
// the ground for later (taken, it would fly to him and vanish), however long he stands on it.
TEST_F(TreeTest, WoodBeyondTheNeedStaysWhereItLies) {
    pc->InitValue(2);
    std::vector<Wood*> pieces;
    for (int i = 0; i < 3; ++i) {
        SceneObject* piece = pools->GetGameObject("WoodPool_TreeHeightWood", {0.3f * static_cast<float>(i), 0.2f, 0}, Vec3(0), 0);
        pieces.push_back(piece->GetComponent<Wood>());
        pieces.back()->SetEnabled(true);
    }
    engine.RunSeconds(0.4f, 0.02f);  // they touch the ground and arm
    pc->object().SetPosition({0.3f, 0, -0.5f});
    engine.RunSeconds(1.5f, 0.02f);
    EXPECT_EQ(pc->woodCount, 2);
    int lying = 0;
    for (Wood* w : pieces)
        if (w->object().activeSelf() && !w->m_bIsPickedUp) ++lying;
    EXPECT_EQ(lying, 1) << "one piece stays on the ground";
    EXPECT_EQ(pc->needWoodText->text, "2/2");
    EXPECT_TRUE(pc->needWoodCanvas->activeSelf()) << "standing on wood he cannot take shows he is full";
}

TEST_F(TreeTest, APieceThatNeverTouchesAnythingNeverArms) {
    // Five metres up there is nothing to touch, so the 0.3 s never begins to run.
    SceneObject* piece = pools->GetGameObject("WoodPool_TreeMidWood", {10, 5, 10}, Vec3(0), 0);
    Wood* w = piece->GetComponent<Wood>();
    w->SetEnabled(true);
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_FALSE(w->m_bStart);
    EXPECT_FALSE(w->m_bIsActive);
    // A pick-up report alone is not enough; an unarmed piece ignores it.
    w->PickedUp(pc->woodFlyPos.get());
    EXPECT_FALSE(w->m_bIsPickedUp);
}

// ---------------------------------------------------------------- item drop

TEST_F(TreeTest, AnItemDropHopsLowerAndShorterEachTime) {
    struct Case {
        int count;
        float restAfter;
    } cases[] = {{0, 1.0f}, {2, 1.75f}};
    for (const Case& c : cases) {
        SceneObject* item = NewObject("Item");
        item->SetPosition({0, 1, 0});
        auto* drop = item->AddComponent<ItemDrop>();
        drop->count = c.count;
        engine.RunFrame(0.05f);  // first frame: home set, first step 0.05 s in
        engine.RunSeconds(0.45f, 0.05f);
        EXPECT_NEAR(item->position().y, 3.0f, 1e-3f);  // 2 m up halfway through the first hop
        // Half a second has passed, so this stops 0.2 s after the expected rest; for 1.75 that is
        // 1.45 s more, 1.95 in all.
        engine.RunSeconds(c.restAfter - 0.5f + 0.2f, 0.05f);
        Vec3 rest = item->position();
        engine.RunSeconds(0.5f, 0.05f);
        // Exact equality is meant: once at rest the item must not move at all.
        EXPECT_EQ(item->position(), rest) << c.count;
        EXPECT_NEAR(rest.y, 1.0f, 0.05f);
        EXPECT_EQ(drop->count, 0);
        Destroy(item);
    }
}

}  // namespace
}  // namespace lumber
