// The pointer to the ship or the ladder: at the screen's edge towards a target behind the camera,
// hidden while the target's own badge is on the screen.
#include "PlayScreen.h"

#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "targets/TargetShip.h"
#include "ui/TargetPointer.h"

using namespace platform;

namespace {

TEST(TargetPointerPlace, OnTheEdgeTowardsTheTargetAndMirroredBehindTheCamera) {
    const Vec2 screen(1080, 1920);
    struct Case {
        Vec3 seen;
        bool shown;
        Vec2 at;
        float angle;
    } cases[] = {
        {{540, 900, 10}, false, {}, 0},            // in view
        {{3000, 960, 10}, true, {970, 960}, 90},   // far to the right: on the right edge, tip right
        {{540, -800, 10}, true, {540, 110}, 180},  // below the screen: on the bottom edge, tip down
        {{540, 1700, 10}, true, {540, 1500}, 0},   // under the HUD: kept below it, tip up
        {{540, 3000, -5}, true, {540, 110}, 180},  // behind the camera, seen mirrored up: it is down
        {{-460, 1960, -5}, true, {970, 530}, 135},  // behind, mirrored up-left: down and to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seen at " + std::to_string(c.seen.x) + ", " + std::to_string(c.seen.y) + ", " + std::to_string(c.seen.z));
        Vec2 at;
        float angle = 0;
        ASSERT_EQ(TargetPointer::Place(c.seen, screen, 110, 420, at, angle), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(at.x, c.at.x, 0.5f);
        EXPECT_NEAR(at.y, c.at.y, 0.5f);
        EXPECT_NEAR(math::DeltaAngle(angle, c.angle), 0, 0.05f);
    }
}

class Pointer : public PlayScreen {
protected:
    TargetPointer* Find() {
        for (SceneObject* root : World::Current().activeScene().roots())
            if (auto* p = root->GetComponentInChildren<TargetPointer>(true)) return p;
        return nullptr;
    }
};

// Level 11: the wood grows at the far end of a long island, the ship by the start.
TEST_F(Pointer, FarFromTheShipItPointsBackToItAndNearItItGoes) {
    Boot(11);
    TargetPointer* pointer = Find();
    ASSERT_TRUE(pointer);
    Seconds(0.5f);
    EXPECT_EQ(pointer->shown(), 0) << "nothing is pointed at before play";
    StartLevel();
    Seconds(0.5f);
    EXPECT_EQ(pointer->shown(), 0) << "the ship's badge is on the screen at the start";
    EXPECT_TRUE(pointer->Target());
    EXPECT_EQ(pointer->Target(), GameScene::instance->level->target->canvas.get());

    // A press begins play (the camera follows him from then on). Far up the island the ship is behind
    // the camera: the pointer shows at the bottom edge.
    Tap({540, 700}, 0);
    ASSERT_EQ(GameManager::instance->gp, GamePhase::Play);
    PlayerControl& jack = *GameScene::instance->level->player;
    jack.object().SetPosition(Vec3(6.4f, 0, 34));
    Seconds(0.6f);
    EXPECT_EQ(pointer->shown(), 1);
    Vec3 at = pointer->badge->position();
    EXPECT_LT(at.y, 0.2f * Screen::height());
    EXPECT_LT(at.x, 0.5f * Screen::width()) << "the ship is to the left, down the island";

    // Walked back to the ship, the ship's badge comes on the screen: the pointer is gone at once
    // (a frame later at most: it is placed before the camera's follow in the late steps), never
    // fading out over the badge.
    SceneObject* badge = GameScene::instance->level->target->canvas.get();
    bool badgeSeen = false, drawnBefore = false;
    for (float z = 34; z > 3; z -= 0.25f) {
        jack.object().SetPosition(Vec3(3.0f + (z - 3) * 0.1f, 0, z));
        Seconds(0.02f);
        bool drawn = false;
        for (const auto& label : ui::UiSystem::Current()->PlaceWorldLabels())
            drawn = drawn || (label.canvas && label.canvas->object().parent() == badge);
        badgeSeen = badgeSeen || drawn;
        if (drawn && drawnBefore) {
            ASSERT_EQ(pointer->shown(), 0) << "the pointer over the ship's badge with him at z " << z;
        }
        drawnBefore = drawn;
    }
    EXPECT_TRUE(badgeSeen);
    EXPECT_EQ(pointer->shown(), 0);
}

}  // namespace
