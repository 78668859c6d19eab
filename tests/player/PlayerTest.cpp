#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LumberScene.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/tween/TweenRunner.h"
#include "player/FaceToCamera.h"
#include "player/PlayerCamera.h"

using namespace platform;

// Registers the component under its bare name. The macro stands at global scope, so the type has
// to be written with its namespace.
AXE_COMPONENT_NAMED(lumber::StateSpy, StateSpy);

namespace lumber {
namespace {

// Heading in degrees from -180 to 180, measured from +z towards +x: forward (0, 0, 1) gives 0 and
// (1, 0, 0) gives 90. The height of the forward vector does not enter.
float Yaw(const SceneObject& o) {
    Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * 180.0f / math::kPi;
}

// ---------------------------------------------------------------- movement and states

TEST_F(LumberTest, JoystickStrengthChoosesWalkOrRunAndEachChangeFiresOneTrigger) {
    // The order matters, since each case starts from the status the one before it left. 0.49 and
    // 0.5 lie on either side of the limit between walking and running.
    struct Case {
        float value;
        PlayerStatus status;
        const char* state;
    } cases[] = {{0.49f, PlayerStatus::Walk, "Walk"}, {0.5f, PlayerStatus::Run, "Run"}, {1.0f, PlayerStatus::Run, "Run"},
                 {0.2f, PlayerStatus::Walk, "Walk"}, {0.0f, PlayerStatus::Idle, "Idle"}, {0.7f, PlayerStatus::Run, "Run"}};
    for (const Case& c : cases) {
        // A copy, so that the entries made during this case can be told from the earlier ones.
        auto before = spy->entered;
        Joystick(c.value);
        engine.RunSeconds(0.5f, 0.02f);  // a steady value over 25 physics steps
        EXPECT_EQ(pc->status, c.status) << c.value;
        EXPECT_EQ(anim->state(), c.state) << c.value;
        int changes = 0;
        // A state entered for the first time is missing in the copy; before[state] then adds it as
        // 0 and the entry counts as 1. The comparison below still sees a difference, because 0 is
        // not 1.
        for (auto& [state, n] : spy->entered) changes += n - before[state];
        bool changed = before != spy->entered;
        // One entry when the status changed, none when it stayed (1.0 after 0.5 stays Run).
        EXPECT_EQ(changes, changed ? 1 : 0) << c.value;
    }
    // Run is entered at 0.5 and again at 0.7, Walk at 0.49 and again at 0.2. The controller lets
    // these states re-enter themselves, so a trigger repeated on every step would push the numbers
    // far higher.
    EXPECT_EQ(spy->entered["Run"], 2);
    EXPECT_EQ(spy->entered["Walk"], 2);
}

// A swing leads back to idle; with the stick still held he must go on in the clip of his speed,
// not glide in the standing pose. A swing begun walking or running has the legs of that pace, also
// the next blow right after it.
TEST_F(LumberTest, AfterASwingWithTheStickHeldHisClipMatchesHisSpeedAgain) {
    struct Case {
        float value;
        const char* state;
        const char* swing;
    } cases[] = {{1.0f, "Run", "AtkRun"}, {0.3f, "Walk", "AtkWalk"}};
    SceneObject* ship = NewObject("Ship");
    pc->InitValue(10);
    for (const Case& c : cases) {
        Joystick(c.value);
        engine.RunSeconds(0.3f, 0.02f);
        ASSERT_EQ(anim->state(), c.state);
        pc->AddWood(nullptr);
        pc->AddWood(nullptr);
        ASSERT_TRUE(pc->ReduceWood(ship));  // a hand-over swings the axe
        engine.RunSeconds(0.1f, 0.02f);
        ASSERT_EQ(anim->state(), c.swing) << c.value;
        engine.RunSeconds(0.36f, 0.02f);  // the end of the swing: the next piece swings again
        ASSERT_TRUE(pc->ReduceWood(ship));
        std::set<std::string> states;
        for (int i = 0; i < 10; ++i) {  // the first swing ends, the next one starts
            engine.RunFrame(0.02f);
            states.insert(anim->state());
        }
        EXPECT_EQ(states.count("Atk"), 0u) << c.value << ": the next blow stands still";
        EXPECT_EQ(anim->state(), c.swing) << c.value;
        engine.RunSeconds(0.5f, 0.02f);  // the swings are over
        EXPECT_EQ(anim->state(), c.state) << c.value;
        Vec3 at = pc->object().position();
        engine.RunSeconds(0.2f, 0.02f);
        EXPECT_GT(glm::length(pc->object().position() - at), 0.2f * 0.9f * 5 * c.value) << "he moves all the while";
        EXPECT_EQ(anim->state(), c.state) << c.value;
    }
}

// A change of pace during a swing goes on with the same swing, at the same moment of it, with the
// legs of the new pace: letting go stops the legs at once, pushing the stick starts them; the swing
// lands one blow all the same.
TEST_F(LumberTest, DuringASwingHisLegsFollowEveryChangeOfPace) {
    SceneObject* ship = NewObject("Ship");
    pc->InitValue(10);
    struct Step {
        float value;
        const char* swing;
    } steps[] = {{0, "Atk"}, {1.0f, "AtkRun"}, {0.3f, "AtkWalk"}, {0, "Atk"}};
    for (size_t from = 0; from + 1 < std::size(steps); ++from) {
        const Step a = steps[from], b = steps[from + 1];
        Joystick(a.value);
        engine.RunSeconds(0.3f, 0.02f);
        pc->AddWood(nullptr);
        const int blows = spy->entered["Blow"];
        ASSERT_TRUE(pc->ReduceWood(ship));  // a hand-over swings the axe
        engine.RunSeconds(0.1f, 0.02f);
        ASSERT_EQ(anim->state(), a.swing) << from;
        const float at = anim->stateTime();
        Joystick(b.value);
        engine.RunFrames(2, 0.02f);
        EXPECT_EQ(anim->state(), b.swing) << from;
        EXPECT_NEAR(anim->stateTime(), at + 0.04f, 0.021f) << from << ": the same swing goes on";
        engine.RunSeconds(0.5f, 0.02f);
        EXPECT_FALSE(pc->Swinging()) << from;
        EXPECT_EQ(spy->entered["Blow"], blows + 1) << from << ": one blow";
    }
}

TEST_F(LumberTest, RunningMovesAlongHisFacingAtFiveMetresASecondAndReleasingStopsHim) {
    Vec3 start = pc->object().position();
    Joystick(1.0f, {0, 1});
    engine.RunSeconds(1.0f, 0.02f);
    Vec3 moved = pc->object().position() - start;
    // The tolerance of 0.3 m is 0.06 s at full speed, or three frames, which leaves room for the
    // start of the movement.
    EXPECT_NEAR(moved.z, 5.0f, 0.3f);
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
    EXPECT_NEAR(pc->object().position().y, 0.0f, 0.05f);

    // Half strength to the right: he turns to +x over 0.3 s and walks there at 2.5 m/s.
    Joystick(0.5f, {1, 0});
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_NEAR(Yaw(pc->object()), 90.0f, 1.0f);

    Joystick(0);
    // A few frames to come to rest; only after them is the position noted that he must keep.
    engine.RunFrames(3, 0.02f);
    Vec3 still = pc->object().position();
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - still), 0.01f);
    // Just x and z are measured, so a small vertical speed from standing on the ground does not
    // matter.
    EXPECT_LT(glm::length(Vec2(pc->rb->velocity().x, pc->rb->velocity().z)), 0.01f);
}

TEST_F(LumberTest, NothingMovesHimBeforePlayOrWhileHisControlIsSuspended) {
    Vec3 start = pc->object().position();
    gm->joystick.m_fRockerValue = 1;
    gm->joystick.m_vRockerDirection = {0, 1};
    gm->gp = GamePhase::Start;
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - start), 0.01f);
    EXPECT_EQ(pc->status, PlayerStatus::Idle);

    gm->gp = GamePhase::Play;
    pc->isStopOperate = true;
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - start), 0.01f);
    EXPECT_EQ(pc->status, PlayerStatus::Idle);
}

TEST_F(LumberTest, ReleasedNextToATreeHeFacesItsTrunkWithoutATreeHeKeepsHisFacing) {
    // 3 m to the side is outside the reach, so AtkArea does not report the tree and currentTree
    // stays empty until the test sets it.
    Tree* tree = PlaceTree(pc->object().position() + Vec3(3, 0, 0));
    engine.RunFrame(0.02f);
    Joystick(0);
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_NEAR(Yaw(pc->object()), 0.0f, 0.5f);  // no current tree: still facing +z

    pc->currentTree = tree;
    // Six frames are enough for the quarter turn towards +x, where the tree stands.
    engine.RunSeconds(0.12f, 0.02f);
    EXPECT_NEAR(Yaw(pc->object()), 90.0f, 1.0f);
    EXPECT_NEAR(pc->object().forward().y, 0.0f, 1e-3f);  // on the horizontal plane
}

TEST_F(LumberTest, TheCameraKeepsTheOffsetOfTheStartAndFollowsOnlyInPlay) {
    pc->GameStart();
    // The offset is player minus camera, so in play the camera belongs at the player's position
    // minus this value. GameStart records it, which is why it is called before anything moves.
    Vec3 offset = pc->object().position() - cam->position();
    EXPECT_EQ(pc->CameraOffset, offset);
    Joystick(1.0f, {0, 1});
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - cam->position() - offset), 1e-4f);

    gm->gp = GamePhase::GameOver;
    Vec3 camAt = cam->position();
    // He is moved by hand after the end of play; a camera that still followed would shift by the
    // same 2 m.
    pc->object().SetPosition(pc->object().position() + Vec3(2, 0, 0));
    engine.RunFrame(0.02f);
    EXPECT_EQ(cam->position(), camAt);
}

// A badge over his head reads flat on the screen in every frame, also while he turns and while
// the camera swings: it is turned after everything that moves it.
TEST_F(LumberTest, ABadgeFacesTheCameraWhileHeTurnsAndTheCameraSwings) {
    SceneObject* badge = NewObject("Badge", &pc->object());
    badge->SetLocalPosition({0, 2.2f, 0});
    badge->AddComponent<FaceToCamera>();
    auto tilt = [&] {
        float dot = std::min(std::abs(glm::dot(badge->rotation(), cam->rotation())), 1.0f);
        return 2.0f * std::acos(dot) * 180.0f / math::kPi;
    };
    Joystick(1, {1, 0});  // a quarter turn to the right over 0.3 s
    for (int i = 0; i < 20; ++i) {
        engine.RunFrame(0.02f);
        EXPECT_LT(tilt(), 0.1f) << "frame " << i << " of the turn";
    }
    Joystick(0);
    tween::Rotate(cam, {30, 20, 0}, 0.5f, true);
    for (int i = 0; i < 30; ++i) {
        engine.RunFrame(0.02f);
        EXPECT_LT(tilt(), 0.1f) << "frame " << i << " of the camera swing";
    }
}

// A badge made in the middle of a frame (a "+1" as he picks wood up, his back to the camera) reads
// flat in the very frame it is drawn first, not mirrored by his turn until its first late step.
TEST_F(LumberTest, ABadgeMadeDuringAFrameFacesTheCameraInThatFrame) {
    struct MakesABadge : Behaviour {
        SceneObject* under = nullptr;
        SceneObject* made = nullptr;
        void FrameStep() override {
            if (made) return;
            made = World::Current().NewObject("Badge", under);
            made->SetLocalPosition({0, 2.2f, 0});
            made->AddComponent<FaceToCamera>();
        }
    };
    pc->object().SetRotation(glm::angleAxis(math::kPi, Vec3(0, 1, 0)));  // his back to the camera
    auto* maker = NewObject("Maker")->AddComponent<MakesABadge>();
    maker->under = pc->numbers.get();
    engine.RunFrame(0.02f);  // the badge is made and drawn
    ASSERT_NE(maker->made, nullptr);
    float dot = std::min(std::abs(glm::dot(maker->made->rotation(), cam->rotation())), 1.0f);
    EXPECT_LT(2.0f * std::acos(dot) * 180.0f / math::kPi, 0.1f) << "drawn turned like him";
}

TEST_F(LumberTest, HisGroundPositionIgnoresHeight) {
    pc->object().SetPosition({2, 5, 3});
    // The second component of the result is z, not y: (2, 5, 3) becomes (2, 3).
    EXPECT_EQ(pc->GetPositionXZ(), Vec2(2, 3));
}

// ---------------------------------------------------------------- wood stack

TEST_F(LumberTest, StackedPiecesPairUpInSlotsTwelveToAColumn) {
    // The need also caps the stack, so it is set well above the 14 pieces added here.
    pc->InitValue(40);
    for (int i = 0; i < 14; ++i) pc->AddWood(nullptr);
    ASSERT_EQ(pc->woodList.size(), 14u);
    // Within a column the height is 0.15 m times index / 2, rounded down: pieces 10 and 11 share
    // slot 5 at 0.75 m. Piece 12 starts a second column 0.15 m further back, at the bottom again.
    struct Case {
        int index;
        Vec3 at;
    } cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {2, {0, 0.15f, 0}}, {10, {0, 0.75f, 0}}, {11, {0, 0.75f, 0}},
                 {12, {0, 0, -0.15f}}, {13, {0, 0, -0.15f}}};
    for (const Case& c : cases) {
        Vec3 p = pc->woodList[static_cast<size_t>(c.index)]->localPosition();
        EXPECT_LT(glm::length(p - c.at), 1e-5f) << c.index;
        EXPECT_EQ(pc->woodList[static_cast<size_t>(c.index)]->parent(), pc->collectWood.get());
    }
    EXPECT_EQ(pc->woodCol, 1);
    EXPECT_EQ(pc->woodRow, 0);
}

TEST_F(LumberTest, TheStackStopsAtTheLevelsNeedAndTheDisplayTurnsAbove90Percent) {
    pc->InitValue(20);
    pc->GameStart();
    EXPECT_EQ(pc->needWoodText->text, "0/20");
    Color normal = pc->needWoodText->color;
    // 90 percent of 20 is 18, and the display has to go above that. The 18th piece therefore
    // changes nothing and the 19th turns both the text and the background.
    for (int i = 0; i < 18; ++i) pc->AddWood(nullptr);
    EXPECT_EQ(pc->needWoodText->text, "18/20");
    EXPECT_EQ(pc->needWoodText->color, normal);  // 18 is not above 18
    EXPECT_NE(pc->bgImg->sprite, pc->change);
    pc->AddWood(nullptr);
    EXPECT_EQ(pc->needWoodText->color, Color::Black());
    EXPECT_EQ(pc->bgImg->sprite, pc->change);
    // Only the first of these five fits, taking the count from 19 to 20. The other four must leave
    // the count and the list alone.
    for (int i = 0; i < 5; ++i) pc->AddWood(nullptr);
    EXPECT_EQ(pc->woodCount, 20);
    EXPECT_EQ(pc->woodList.size(), 20u);
    EXPECT_EQ(pc->needWoodText->text, "20/20");
    EXPECT_TRUE(pc->needWoodCanvas->activeSelf());
}

TEST_F(LumberTest, TheNeedDisplayPopsUpAndHidesASecondAfterTheLastChange) {
    pc->InitValue(10);
    pc->GameStart();
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_TRUE(pc->needWoodCanvas->activeSelf());
    EXPECT_NEAR(pc->needWoodCanvas->localScale().x, 1.0f, 1e-4f);
    pc->AddWood(nullptr);  // restarts the second
    // 1.3 s have passed since GameStart but 0.9 s since the piece, so the display would be gone
    // already if the piece had not restarted its time.
    engine.RunSeconds(0.9f, 0.02f);
    EXPECT_TRUE(pc->needWoodCanvas->activeSelf());
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_FALSE(pc->needWoodCanvas->activeSelf());
    EXPECT_FALSE(pc->isShowNeedWoodCanvas);
}

// Every count shown so far, as its label read when it was put up (labels are reused once flown).
std::vector<std::string> FloatingCounts(const PlayerControl& pc) { return pc.ShownCounts(); }

// The tenth of a second runs from the first piece and later pieces do not extend it. Pieces come
// at 0, 0.04 and 0.08 s; if the third had restarted the time, nothing would show yet at 0.12 s.
TEST_F(LumberTest, PiecesWithinATenthOfASecondOfTheFirstShowAsOneCount) {
    pc->InitValue(20);
    pc->AddWood(nullptr);
    engine.RunFrame(0.04f);
    pc->AddWood(nullptr);
    engine.RunFrame(0.04f);
    pc->AddWood(nullptr);
    engine.RunFrame(0.04f);  // 0.12 s after the first: the count shows
    EXPECT_EQ(FloatingCounts(*pc), std::vector<std::string>{"+3"});
    engine.RunFrame(0.03f);
    // The first count is already out, so this piece opens a new one of its own instead of turning
    // "+3" into "+4".
    pc->AddWood(nullptr);
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_EQ(FloatingCounts(*pc), (std::vector<std::string>{"+3", "+1"}));
}

TEST_F(LumberTest, HandingOverTakesTheNewestPieceAndShowsMinusOne) {
    pc->InitValue(10);
    SceneObject* target = NewObject("Ship");
    // An empty stack refuses and shows no number.
    EXPECT_FALSE(pc->ReduceWood(target));
    EXPECT_TRUE(FloatingCounts(*pc).empty());

    pc->AddWood(nullptr);
    pc->AddWood(nullptr);
    // Lets the "+2" come out before the handover, so that gain and loss appear as two numbers.
    engine.RunSeconds(0.2f, 0.02f);
    // Remembered before the call, because ReduceWood takes the piece off the list.
    SceneObject* newest = pc->woodList.back().get();
    EXPECT_TRUE(pc->ReduceWood(target));
    EXPECT_EQ(pc->woodList.size(), 1u);
    EXPECT_EQ(pc->woodCount, 2);  // collected wood, not carried wood
    EXPECT_TRUE(newest->GetComponent<Wood>()->m_bIsPickedDown);
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_FALSE(newest->activeSelf());  // flew to the ship and disappeared there
    EXPECT_EQ(FloatingCounts(*pc), (std::vector<std::string>{"+2", "-1"}));

    // Either flag alone blocks the handover although a piece is still carried, and a refused call
    // leaves the list as it was.
    pc->isStopOperate = true;
    EXPECT_FALSE(pc->ReduceWood(target));
    pc->isStopOperate = false;
    pc->isOver = true;
    EXPECT_FALSE(pc->ReduceWood(target));
    EXPECT_EQ(pc->woodList.size(), 1u);
}

// The ship takes a piece every 0.06 s: one floating "-1" each would stand in a column of ten that
// nobody can read. The pieces handed over within 0.3 s of the first show as one count.
// A piece handed in is stacked again when more wood is picked up: it comes back to its place on the
// back, not flying, and no new piece is made for it.
TEST_F(LumberTest, AHandedInPieceIsStackedAgain) {
    pc->InitValue(10);
    SceneObject* target = NewObject("Ship");
    pc->AddWood(nullptr);
    pc->AddWood(nullptr);
    engine.RunSeconds(0.2f, 0.02f);
    SceneObject* given = pc->woodList.back().get();
    const Vec3 slot = given->localPosition();
    ASSERT_TRUE(pc->ReduceWood(target));
    engine.RunSeconds(1.0f, 0.02f);
    ASSERT_FALSE(given->activeSelf()) << "it reached the ship";
    const size_t made = pc->collectWood->children().size();
    pc->AddWood(nullptr);
    engine.RunFrame(0.02f);
    EXPECT_EQ(pc->collectWood->children().size(), made);
    ASSERT_EQ(pc->woodList.size(), 2u);
    SceneObject* back = pc->woodList.back().get();
    EXPECT_TRUE(back->activeSelf());
    EXPECT_EQ(back->localPosition(), slot);
    const Wood* w = back->GetComponent<Wood>();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->m_bIsPickedDown || w->m_bIsPickedUp);
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(back->localPosition(), slot) << "it stays on the back";
}

// A pick-up while a handed piece is still on its way to the ship: the piece on the way is not
// handed out again, and once the flights end every piece the stack counts shows on his back.
TEST_F(LumberTest, APickUpDuringAHandInShowsEveryPieceTheStackCounts) {
    pc->InitValue(10);
    SceneObject* target = NewObject("Ship");
    target->SetPosition(pc->object().position() + Vec3(4, 0, 0));
    for (int i = 0; i < 3; ++i) pc->AddWood(nullptr);
    engine.RunSeconds(0.2f, 0.02f);
    ASSERT_TRUE(pc->ReduceWood(target));
    SceneObject* given = nullptr;
    for (SceneObject* piece : pc->collectWood->children())
        if (Wood* w = piece->GetComponent<Wood>(); w && w->m_bIsPickedDown) given = piece;
    ASSERT_TRUE(given);
    engine.RunFrame(0.02f);
    ASSERT_TRUE(given->activeSelf()) << "still on its way";
    pc->AddWood(nullptr);  // a piece he picked up arrives
    engine.RunSeconds(1.5f, 0.02f);

    EXPECT_FALSE(given->activeSelf()) << "the handed piece reached the ship";
    ASSERT_EQ(pc->woodList.size(), 3u);
    int shown = 0;
    for (SceneObject* piece : pc->collectWood->children()) shown += piece->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    for (const auto& piece : pc->woodList) {
        ASSERT_TRUE(piece);
        EXPECT_TRUE(piece->activeSelf());
        EXPECT_EQ(piece->parent(), pc->collectWood.get());
    }
}

TEST_F(LumberTest, AFlownCountLabelIsReusedAndRisesAgainFromItsStartFullyOpaque) {
    pc->InitValue(20);
    struct Seen {
        size_t labels = 0;
        float y = 0, alpha = 0, endAlpha = 0;
        std::string text;
    };
    auto showOne = [&] {
        Seen s;
        pc->AddWood(nullptr);
        engine.RunSeconds(0.16f, 0.02f);  // shown, and a few frames into its rise
        s.labels = pc->numbers->children().size();
        for (SceneObject* o : pc->numbers->children())
            if (o->activeSelf()) {
                s.y = o->localPosition().y;
                s.alpha = o->GetComponent<ui::CanvasGroup>()->alpha;
                s.text = o->GetComponent<NumberText>()->numtext->text;
            }
        engine.RunSeconds(0.4f, 0.02f);  // late in its rise: fading
        for (SceneObject* o : pc->numbers->children())
            if (o->activeSelf()) s.endAlpha = o->GetComponent<ui::CanvasGroup>()->alpha;
        engine.RunSeconds(0.5f, 0.02f);  // flown and hidden
        return s;
    };
    Seen first = showOne(), second = showOne();
    EXPECT_EQ(first.text, "+1");
    EXPECT_EQ(second.text, "+1");
    EXPECT_LT(first.endAlpha, 1.0f) << "it fades before it hides";
    EXPECT_EQ(second.labels, first.labels) << "the flown label is shown again, no new one is made";
    EXPECT_NEAR(second.y, first.y, 1e-4f) << "it rises again from where it first started";
    EXPECT_FLOAT_EQ(second.alpha, 1.0f);
    EXPECT_FLOAT_EQ(first.alpha, 1.0f);
}

TEST_F(LumberTest, AFastHandInShowsAFewReadableCounts) {
    pc->InitValue(20);
    for (int i = 0; i < 10; ++i) pc->AddWood(nullptr);
    engine.RunSeconds(0.2f, 0.02f);
    SceneObject* ship = NewObject("Ship");
    for (auto& c : pc->numbers->children()) c->SetActive(false);
    size_t most = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pc->ReduceWood(ship));
        engine.RunFrames(3, 0.02f);
        size_t up = 0;
        for (SceneObject* o : pc->numbers->children()) up += o->activeSelf() && o->GetComponent<NumberText>()->numtext->text[0] == '-';
        most = std::max(most, up);
    }
    engine.RunSeconds(0.5f, 0.02f);
    int total = 0, counts = 0;
    for (const std::string& t : FloatingCounts(*pc))
        if (t[0] == '-') {
            total += std::stoi(t);
            ++counts;
        }
    EXPECT_EQ(total, -10);
    EXPECT_LE(counts, 3);
    EXPECT_LE(most, 2u) << "counts up at once";
}

// ---------------------------------------------------------------- felling

TEST_F(LumberTest, OfTwoTreesInReachTheFartherIsChoppedFirstThenTheOther) {
    Vec3 me = pc->object().position();
    // Both trees stand within the reach, at about 0.57 m and 0.91 m from him, so distance alone
    // decides which one becomes current.
    Tree* near = PlaceTree(me + Vec3(0.15f, 0, 0.55f));
    Tree* far = PlaceTree(me + Vec3(-0.15f, 0, 0.9f), TreeType::TreeMid);
    engine.RunSeconds(0.1f, 0.02f);
    EXPECT_EQ(pc->currentTree.get(), far);
    EXPECT_TRUE(pc->atkAxe->activeSelf());
    EXPECT_FALSE(pc->normalAxe->activeSelf());

    engine.RunSeconds(1.5f, 0.02f);  // blows at about 0.26, 0.76 and 1.26 s
    EXPECT_EQ(far->trunkCount, 0);
    EXPECT_EQ(near->trunkCount, 3);
    // The felled tree stays current while it shrinks; once it is back in its pool the other one is
    // chopped, and the swing that was under way does not land on the pooled tree.
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_FALSE(far->object().activeSelf());
    // The count is back at 3 for the tree's next use. A late blow on the pooled tree would show
    // here, and again below, as a 2.
    EXPECT_EQ(far->trunkCount, 3);
    EXPECT_EQ(pc->currentTree.get(), near);
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_LT(near->trunkCount, 3);
    EXPECT_EQ(far->trunkCount, 3);
}

// Checks at 0.3, 0.4, 0.9 and 1.4 s find 3, 2, 1 and 0 sections. With half a second between blows,
// each interval after the first holds exactly one.
TEST_F(LumberTest, SwingsComeTwiceASecondAndEachLandsOneBlow) {
    Tree* tree = PlaceTree(pc->object().position() + Vec3(0, 0, 0.8f));
    // The reach meets the growing tree after a few frames; the first blow lands a quarter of a
    // second into the swing.
    engine.RunSeconds(0.3f, 0.02f);
    EXPECT_EQ(tree->trunkCount, 3);
    engine.RunSeconds(0.1f, 0.02f);
    EXPECT_EQ(tree->trunkCount, 2);
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(tree->trunkCount, 1);
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(tree->trunkCount, 0);
}

TEST_F(LumberTest, WithNoTreeReportedTheAxeGoesBackHalfASecondAfterTheLastReport) {
    Tree* tree = PlaceTree(pc->object().position() + Vec3(0, 0, 0.8f));
    engine.RunSeconds(0.1f, 0.02f);
    ASSERT_EQ(pc->currentTree.get(), tree);
    // With the collider off the reach gets no further reports, so only the time since the last one
    // can end the felling. The two checks, after 0.4 s and 0.6 s, lie on either side of the half
    // second.
    tree->object().GetComponent<Collider>()->SetEnabled(false);  // gone without a trigger exit
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_TRUE(pc->atkAxe->activeSelf());
    EXPECT_EQ(pc->currentTree.get(), tree);
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_FALSE(pc->atkAxe->activeSelf());
    EXPECT_TRUE(pc->normalAxe->activeSelf());
    EXPECT_EQ(pc->currentTree.get(), nullptr);
    EXPECT_FALSE(reach->isAtk);
}

// The tree stays inside the reach the whole time, so this shows that contact alone does not renew
// the half second; the tree must also accept blows.
TEST_F(LumberTest, ATreeThatRefusesBlowsDoesNotKeepTheAxeOut) {
    Tree* tree = PlaceTree(pc->object().position() + Vec3(0, 0, 0.8f));
    engine.RunFrame(0.02f);
    ev->IsCanAtk = false;  // no swing lands
    tree->isTimer = false;
    tree->isCanCuted = false;
    // Sets up the state in the middle of felling with the timer at zero, so the 0.6 s that follow
    // cover the full half second.
    reach->isAtk = true;
    reach->timer = 0;
    pc->currentTree = tree;
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_EQ(pc->currentTree.get(), nullptr);
    EXPECT_FALSE(reach->isAtk);
}

TEST_F(LumberTest, WalkingOutOfReachClearsTheTreeAtOnceTheAxeStaysOutAWhile) {
    Tree* tree = PlaceTree(pc->object().position() + Vec3(0, 0, 0.8f));
    engine.RunSeconds(0.6f, 0.02f);
    Joystick(0);
    engine.RunSeconds(0.1f, 0.02f);
    ASSERT_EQ(pc->currentTree.get(), tree);
    // Moved in one jump, so the tree leaves the reach at once. Two frames are enough to clear it,
    // while the axe still waits out its half second.
    pc->object().SetPosition(pc->object().position() + Vec3(0, 0, -3));
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(pc->currentTree.get(), nullptr);
    EXPECT_TRUE(pc->atkAxe->activeSelf());
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_FALSE(pc->atkAxe->activeSelf());
}

TEST_F(LumberTest, ReportingNoTreeWithoutACurrentTreeStartsNothing) {
    // The same report that would end a felling must do nothing when none is going on: no swing
    // starts and the axe stays put away.
    pc->FellingTree(nullptr);
    engine.RunFrames(3, 0.02f);
    EXPECT_FALSE(anim->IsInState("Atk"));
    EXPECT_FALSE(pc->atkAxe->activeSelf());
}

TEST_F(LumberTest, TreesInReachAreIgnoredWhileClimbingOrAfterTheEnd) {
    // Each round sets one of the two flags alone, so either must be enough to keep him from
    // chopping.
    for (int which = 0; which < 2; ++which) {
        (which == 0 ? pc->isStopOperate : pc->isOver) = true;
        Tree* tree = PlaceTree(pc->object().position() + Vec3(0, 0, 0.8f));
        engine.RunSeconds(1.0f, 0.02f);
        EXPECT_EQ(pc->currentTree.get(), nullptr);
        EXPECT_EQ(tree->trunkCount, 3);
        // No frame runs between clearing the flags and switching the tree off, so he cannot start
        // on it in passing and the next round begins without a tree in reach.
        pc->isStopOperate = pc->isOver = false;
        tree->object().SetActive(false);
    }
}

// ---------------------------------------------------------------- damage, lock and escapes

TEST_F(LumberTest, ABiteKillsHimMovesTheCameraInAndReportsFailure33SecondsLater) {
    LogCapture log;
    Joystick(0);
    Vec3 me = pc->object().position();
    Vec3 expected = me + cam->forward() * -5.0f;
    pc->Hit(0);
    EXPECT_TRUE(pc->isDie);
    EXPECT_TRUE(pc->isOver);
    EXPECT_TRUE(pc->bloodFx->activeSelf());
    Vec3 camAt = cam->position();
    engine.RunSeconds(0.5f, 0.02f);
    // A second beast bites while he falls: nothing of the death starts again (a re-run would show
    // when its result came due, half a second after the first one: see below).
    pc->Hit(0);
    engine.RunSeconds(0.48f, 0.02f);
    EXPECT_EQ(cam->position(), camAt);  // 1 s delay
    engine.RunSeconds(0.9f, 0.02f);
    EXPECT_LT(glm::length(cam->position() - expected), 1e-3f);
    EXPECT_TRUE(pc->isCorpse);  // the death clip has ended
    EXPECT_EQ(spy->entered["Die"], 1);
    // The joystick no longer moves him.
    Joystick(1);
    engine.RunSeconds(0.3f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - me), 0.05f);
    EXPECT_TRUE(pc->IsInvoking("ShowReuslt"));
    engine.RunSeconds(1.5f, 0.02f);
    EXPECT_FALSE(pc->IsInvoking("ShowReuslt"));  // reported, and no second report waiting
    EXPECT_EQ(log.Count("level_failed"), 1);
    // A bite after the result changes nothing either.
    Vec3 closeUp = cam->position();
    pc->Hit(0);
    for (float t = 0; t < 3.6f; t += 0.02f) {
        engine.RunFrame(0.02f);
        ASSERT_FALSE(pc->IsInvoking("ShowReuslt")) << t << " s after the second bite";
    }
    EXPECT_EQ(cam->position(), closeUp);
    EXPECT_EQ(spy->entered["Die"], 1);
    EXPECT_EQ(log.Count("level_failed"), 1);
}

TEST_F(LumberTest, TheDeathCloseUpLooksFromTheSideAwayFromTheBeastAndPastTheTrunks) {
    // The beast bites from the camera's side (-z); a trunk stands on the far side, straight where
    // the close-up would first look from.
    const Vec3 me = pc->object().position();
    const Vec3 beast = me + Vec3(0, 0, -1.5f);
    SceneObject* trunk = NewObject("Trunk");
    trunk->SetLayer(Layers::NameToLayer("Trunk"));
    trunk->SetPosition(me + Vec3(0, 2.0f, 2.4f));
    trunk->AddComponent<BoxCollider>()->SetSize({1.2f, 4, 1.2f});
    engine.RunFrames(2, 0.02f);
    pc->HitFrom(0, beast);
    engine.RunSeconds(2.0f, 0.02f);
    const Vec3 at = cam->position();
    const Vec3 body = me + Vec3(0, 0.4f, 0);
    // On his far side from the beast, looking at him, with nothing between.
    EXPECT_GT(glm::dot(Vec3(at.x - me.x, 0, at.z - me.z), Vec3(me.x - beast.x, 0, me.z - beast.z)), 0);
    EXPECT_GT(glm::dot(glm::normalize(body - at), cam->forward()), 0.97f);
    EXPECT_NEAR(glm::length(at - body), PlayerCamera::kCloseUpDistance, 0.6f);
    EXPECT_FALSE(Physics::Raycast(at, body - at, glm::length(body - at), Layers::GetMask({"Trunk", "Tree", "Obstacle", "Beast"})))
        << "the trunk stands between the close-up and him";
    EXPECT_GT(std::abs(at.x - me.x), 1.0f) << "the close-up did not turn away from the trunk";
    EXPECT_TRUE(pc->IsInvoking("ShowReuslt"));
}

TEST_F(LumberTest, TheFirstLockBacksTheCameraAwayAndTheLastReleaseBringsItBack) {
    pc->GameStart();
    Joystick(0);
    Vec3 start = cam->position();
    Vec3 fwd = cam->forward();
    pc->BeLock();
    pc->BeLock();
    EXPECT_EQ(pc->lockEnemyCount, 2);
    engine.RunSeconds(1.6f, 0.02f);
    // Movement along the view direction, so negative means backwards. Reading it this way leaves
    // out any sideways shift.
    float moved = glm::dot(cam->position() - start, fwd);
    EXPECT_NEAR(moved, -3.5f, 0.08f);  // once, not twice
    // The camera still follows him exactly because CameraOffset changes along with the move; a
    // move of the camera alone would break this.
    EXPECT_LT(glm::length(pc->object().position() - cam->position() - pc->CameraOffset), 1e-4f);
    pc->RelaseLock();
    engine.RunSeconds(1.6f, 0.02f);
    // One of two locks is still held, so the camera has to stay back.
    EXPECT_NEAR(glm::dot(cam->position() - start, fwd), -3.5f, 0.08f);
    pc->RelaseLock();
    engine.RunSeconds(1.6f, 0.02f);
    // The tolerance is twice that of a single move, since the errors of going out and coming back
    // can add up.
    EXPECT_NEAR(glm::dot(cam->position() - start, fwd), 0.0f, 0.16f);
    EXPECT_EQ(pc->lockEnemyCount, 0);
}

// A release that no lock came before (a beast letting go of a lock it never took) changes nothing:
// the next beast that spots him still pulls the camera back.
TEST_F(LumberTest, AReleaseWithoutALockLeavesThePullBackWorking) {
    pc->GameStart();
    Joystick(0);
    Vec3 start = cam->position();
    Vec3 fwd = cam->forward();
    pc->RelaseLock();
    engine.RunSeconds(1.6f, 0.02f);
    EXPECT_EQ(pc->lockEnemyCount, 0);
    EXPECT_NEAR(glm::dot(cam->position() - start, fwd), 0.0f, 1e-4f) << "the camera did not come in";
    pc->BeLock();
    engine.RunSeconds(1.6f, 0.02f);
    EXPECT_EQ(pc->lockEnemyCount, 1);
    EXPECT_NEAR(glm::dot(cam->position() - start, fwd), -3.5f, 0.08f);
}

TEST_F(LumberTest, ALadderClimbCarriesHimUpIgnoringTheJoystickThenHeIdlesAtTheTop) {
    // Pushed to the side during the whole climb, so a joystick that still had effect would carry
    // him off the ladder.
    Joystick(1, {1, 0});
    Vec3 me = pc->object().position();
    Vec3 foot = me + Vec3(0, 0, 1);
    Vec3 top = foot + Vec3(0, 2, 0.5f);
    SceneObject* deck = NewObject("Deck");
    // The box is 1 m high and centred half a metre below the top point, so its upper face is where
    // the climb ends. Without it he would fall as soon as the climb lets him go.
    deck->SetPosition(top + Vec3(0, -0.5f, 0));
    deck->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    pc->ClimbLadder(foot, Vec3(0, 180, 0), top);
    EXPECT_TRUE(pc->isStopOperate);
    EXPECT_EQ(pc->status, PlayerStatus::Climb);
    EXPECT_GT(glm::dot(pc->object().forward(), Vec3(0, 0, -1)), 0.9999f);
    engine.RunSeconds(0.28f, 0.02f);
    EXPECT_LT(glm::length(pc->object().position() - me), 0.01f);  // 0.3 s delay
    engine.RunSeconds(0.22f, 0.02f);                              // 1 m at 5 m/s
    EXPECT_LT(glm::length(pc->object().position() - foot), 0.01f);
    // The way up is the length of (0, 2, 0.5), about 2.06 m, which takes about 2.58 s. The check
    // 0.06 s earlier must still find him climbing.
    float climb = glm::length(top - foot) / 0.8f;  // at 0.8 m/s
    engine.RunSeconds(climb - 0.06f, 0.02f);
    EXPECT_TRUE(pc->isStopOperate);
    Joystick(0);  // so that he stands where the climb leaves him
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_FALSE(pc->isStopOperate);
    EXPECT_EQ(pc->status, PlayerStatus::Idle);
    EXPECT_LT(glm::length(pc->object().position() - top), 0.02f);
    EXPECT_EQ(spy->entered["Climb"], 1);
}

// The climb ends a little above the top of the hill: standing there he drops onto it at once
// rather than sinking through the air.
TEST_F(LumberTest, AfterTheClimbHeDropsOntoTheHillTopStandingOrWalking) {
    for (float push : {0.0f, 0.3f}) {
        Vec3 me = pc->object().position();
        Vec3 foot = me + Vec3(0, 0, 1);
        Vec3 top = foot + Vec3(0, 2.75f, 0.9f);
        SceneObject* hill = NewObject("Hill");
        hill->SetPosition(top + Vec3(0, -0.25f - 2, 0));  // its top 0.25 m below the end of the climb
        hill->AddComponent<BoxCollider>()->SetSize({4, 4, 4});
        Joystick(push, {0, -1});
        pc->ClimbLadder(foot, Vec3(0, 0, 0), top);
        ASSERT_TRUE([&] {
            for (int i = 0; i < 300 && pc->isStopOperate; ++i) engine.RunFrame(0.02f);
            return !pc->isStopOperate;
        }());
        engine.RunSeconds(0.4f, 0.02f);  // a drop of 0.25 m takes less than a quarter of a second
        EXPECT_NEAR(pc->object().position().y, top.y - 0.25f, 0.03f) << "push " << push;
        Destroy(hill);
        pc->object().SetPosition(me);
        Joystick(0);
        engine.RunSeconds(0.3f, 0.02f);
    }
}

TEST_F(LumberTest, RowingAwayEndsTheLevelAndReportsSuccessThreeSecondsLater) {
    pc->InitValue(10);
    pc->AddWood(nullptr);
    Joystick(0);
    SceneObject* from = NewObject("EscapeStart");
    from->SetPosition({10, 0, 5});
    SceneObject* to = NewObject("EscapeEnd");
    to->SetPosition({10, 0, 15});
    pc->RowingEscape(from, to);
    EXPECT_TRUE(pc->isOver);
    EXPECT_EQ(gm->gp, GamePhase::GameOver);
    EXPECT_TRUE(pc->ship->activeSelf());
    EXPECT_TRUE(pc->oar->activeSelf());
    EXPECT_FALSE(pc->collectWood->activeSelf());
    EXPECT_EQ(pc->woodList.size(), 1u);
    EXPECT_EQ(pc->woodCount, 1);
    EXPECT_LT(glm::length(pc->object().position() - from->position()), 1e-4f);
    // The camera swings over the boat and goes with it: the boat stays low in the picture, where
    // the result card leaves it in sight, all the way to the result.
    auto boatOnScreen = [&] {
        Camera* c = cam->GetComponent<Camera>();
        return Vec2(c->WorldToScreenPoint(pc->object().position(), 1080, 1920)) / Vec2(1080, 1920);
    };
    engine.RunSeconds(0.6f, 0.02f);
    EXPECT_NEAR(cam->position().x, 10, 1e-3f);
    EXPECT_NEAR(cam->position().y, PlayerCamera::kEscapeHeight, 1e-3f);
    EXPECT_NEAR(boatOnScreen().x, 0.5f, 1e-3f);
    EXPECT_NEAR(boatOnScreen().y, PlayerCamera::kEscapeScreenHeight, 1e-3f);
    engine.RunSeconds(2.3f, 0.02f);
    EXPECT_NEAR(boatOnScreen().y, PlayerCamera::kEscapeScreenHeight, 1e-3f) << "the boat rowed out of the picture";
    // 10 m at 0.8 m/s: 12.5 s with the default ease-out.
    float t = 2.9f / 12.5f;
    EXPECT_NEAR(pc->object().position().z, 5 + 10 * (1 - (1 - t) * (1 - t)), 0.05f);
    EXPECT_NEAR(Yaw(pc->object()), 0.0f, 0.5f);
    EXPECT_TRUE(pc->IsInvoking("ShowReuslt"));
    engine.RunSeconds(0.2f, 0.02f);
    EXPECT_FALSE(pc->IsInvoking("ShowReuslt"));
    EXPECT_EQ(spy->entered["Row"], 1);
}

TEST_F(LumberTest, TheReportPartCountsCollectedAndCarriedWood) {
    pc->InitValue(12);
    for (int i = 0; i < 3; ++i) pc->AddWood(nullptr);
    pc->ReduceWood(NewObject("Ship"));
    JsonValue r = pc->ReportPart();
    // Three pieces were collected and one of them handed over: the collected count stays 3 while
    // the carried one drops to 2.
    EXPECT_EQ(r["woodCount"], 3);
    EXPECT_EQ(r["carried"], 2);
    EXPECT_EQ(r["needWood"], 12);
    EXPECT_EQ(r["isDie"], false);
    EXPECT_EQ(r["position"].size(), 3u);
}

}  // namespace
}  // namespace lumber
