// The floating joystick on the real play screen: where it shows, how it follows the finger and how
// it fades.
#include "PlayScreen.h"

#include <algorithm>

#include "platform/core/Screen.h"
#include "platform/render/UiDraw.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "ui/JoystickView.h"

using namespace platform;

namespace {

class StickView : public PlayScreen {
protected:
    JoystickView* View() { return World::Current().FindComponent<JoystickView>(); }
    Vec2 Ring() { return Vec2(View()->ring->object().position()); }
    Vec2 Knob() { return Vec2(View()->knob->object().position()); }
    float Alpha() { return View()->group->alpha; }
};

TEST_F(StickView, ARingAtThePressAndAKnobAtTheFingerFadingInAndOut) {
    Boot();
    StartLevel();
    ASSERT_TRUE(View());
    EXPECT_EQ(Alpha(), 0);
    Input::FeedFingerDown(0, {540, 600});
    Frames(1);
    Input::FeedFingerMove(0, {540, 700});
    Frames(8);  // fully shown after its fade in
    EXPECT_EQ(Alpha(), 1);
    EXPECT_NEAR(glm::distance(Ring(), Vec2(540, 600)), 0, 0.5f);
    EXPECT_NEAR(glm::distance(Knob(), Vec2(540, 700)), 0, 0.5f);
    // The ring is as wide as the stick's reach; the knob stays within it however far the finger goes.
    EXPECT_NEAR(View()->ring->worldRect().width, 2 * GameManager::instance->joystick.m_fMaxRaduis, 0.5f);
    Input::FeedFingerMove(0, {1000, 600});
    Frames(1);
    Vec2 centre = GameManager::instance->joystick.m_vStartPoint;
    EXPECT_NEAR(glm::distance(Ring(), centre), 0, 0.5f);  // dragged along with the stick's centre
    EXPECT_GT(centre.x, 700);
    EXPECT_LT(glm::distance(Knob(), Ring()), GameManager::instance->joystick.m_fMaxRaduis);
    EXPECT_GT(Knob().x, Ring().x);

    // Released: it fades where it was.
    Vec2 ringAt = Ring();
    Input::FeedFingerUp(0, {1000, 600});
    Frames(3);
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    EXPECT_EQ(Ring(), ringAt);
    Seconds(0.25f);
    EXPECT_EQ(Alpha(), 0);

    // The next press shows it afresh at its own point.
    Input::FeedFingerDown(0, {300, 400});
    Frames(10);
    EXPECT_EQ(Alpha(), 1);
    EXPECT_NEAR(glm::distance(Ring(), Vec2(300, 400)), 0, 0.5f);
}

TEST_F(StickView, ItShowsOnlyWhileAFingerSteers) {
    Boot();
    Tap({540, 700});
    // Pressed during the camera's start move: no stick yet, then the stick once play begins.
    Input::FeedFingerDown(0, {540, 600});
    Frames(5);
    EXPECT_EQ(Alpha(), 0);
    Seconds(0.8f);
    EXPECT_EQ(Alpha(), 1);
    // A second finger neither moves it nor brings it back after the first lets go.
    Input::FeedFingerDown(1, {900, 300});
    Frames(2);
    EXPECT_NEAR(glm::distance(Knob(), Vec2(540, 600)), 0, 0.5f);
    Input::FeedFingerUp(0, {540, 600});
    Seconds(0.4f);
    EXPECT_EQ(Alpha(), 0);
    Input::FeedFingerMove(1, {800, 300});
    Frames(5);
    EXPECT_EQ(Alpha(), 0);
}

TEST_F(StickView, ItIsDrawnBeneathTheBadgeOverHisHeadAndTheHudIsDrawnOverIt) {
    Boot();
    StartLevel();
    Input::FeedFingerDown(0, {540, 600});
    Frames(1);
    Input::FeedFingerMove(0, {540, 700});
    Frames(8);
    UiDrawList list;
    ui::UiSystem::Current()->BuildDrawList(list, Screen::width(), Screen::height());
    // The ring and the knob, and nothing else, go beneath the labels; the HUD stays over them.
    size_t beneath = 0;
    for (const UiBatch& b : list.beneath) beneath += b.vertices.size();
    EXPECT_EQ(beneath, 8u) << "the ring and the knob, four corners each";
    EXPECT_FALSE(list.screen.empty());
    EXPECT_TRUE(std::any_of(list.world.begin(), list.world.end(), [](const UiWorldBatch& w) { return w.onTop; }))
        << "the badge over his head is drawn on top";
    EXPECT_EQ(ui::Canvas::ScreenCanvas()->object().name(), "Canvas") << "the HUD's canvas is still the screen's";
}

}  // namespace
