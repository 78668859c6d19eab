/*
 * Checks the list of batches the UI system builds from a scene: what is drawn, in which order,
 * with which texture and where. Each test sets up widgets through the helpers, asks for a draw
 * list and reads colours, positions and counts straight from the vertices, so nothing has to be
 * rendered. Tests about change alter a field and build the list again, since a list is a snapshot
 * of the scene at the call. The last test turns to world labels and compares two answers of the UI
 * system instead of reading vertices.
 */
#include <cmath>

#include "UiTestScene.h"
#include "platform/render/Camera.h"

using namespace uitest;

namespace {

class DrawListTest : public UiScene {
protected:
    // With no parent the widget lands under the screen canvas, because Widget() makes that
    // substitution. Siblings therefore stack in the order of the calls.
    ui::Image* Panel(const std::string& name, Vec2 center, Vec2 size, Color c, SceneObject* parent = nullptr) {
        ui::Image* img = Widget(name, center, size, parent)->object().AddComponent<ui::Image>();
        img->color = c;
        return img;
    }
    Text* Label(const std::string& name, Vec2 center, Vec2 size, const std::string& text, float fontSize = 40) {
        Text* t = Widget(name, center, size)->object().AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        return t;
    }
    UiDrawList Draw(int w = 0, int h = 0) {
        UiDrawList out;
        // Zero stands for the current screen size, read at each call, so a test that calls
        // Screen::Set gets the new size without passing it.
        ui->BuildDrawList(out, w ? w : Screen::width(), h ? h : Screen::height());
        return out;
    }
    static Rect Bounds(const UiBatch& b) {
        // The corners start far outside the real range so that the first vertex replaces both. A
        // batch without vertices would come out with a negative width and height.
        Vec2 lo(1e9f), hi(-1e9f);
        for (auto& v : b.vertices) {
            lo = glm::min(lo, Vec2(v.pos));
            hi = glm::max(hi, Vec2(v.pos));
        }
        return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

}  // namespace

TEST_F(DrawListTest, WidgetsDrawInSiblingOrderInScreenPixels) {
    // Both panels share the centre, so only the draw order tells which is on top. Each is one
    // quad: 4 vertices and 6 indices, giving 8 and 12 in the shared batch, with Front starting at
    // vertex 4.
    Panel("Back", {0, 0}, {200, 100}, Color(1, 0, 0));
    Panel("Front", {0, 0}, {100, 50}, Color(0, 0, 1));
    UiDrawList out = Draw();
    ASSERT_EQ(out.screen.size(), 1u);  // both plain colour: one batch
    const UiBatch& b = out.screen[0];
    ASSERT_EQ(b.vertices.size(), 8u);
    ASSERT_EQ(b.indices.size(), 12u);
    EXPECT_EQ(b.vertices[0].color, Color(1, 0, 0));
    EXPECT_EQ(b.vertices[4].color, Color(0, 0, 1));
    // The screen centre is (540, 960), so the 200 x 100 panel starts at 540 - 100 = 440 and 960 -
    // 50 = 910. The smaller Front lies inside it and does not widen the bounds.
    EXPECT_EQ(Bounds(b), (Rect{440, 910, 200, 100}));
    EXPECT_TRUE(out.world.empty());

    // A text between them needs its atlas: three batches, still in order.
    Label("Middle", {0, 0}, {300, 100}, "Hi")->object().SetSiblingIndex(1);
    out = Draw();
    ASSERT_EQ(out.screen.size(), 3u);
    EXPECT_EQ(out.screen[0].texture, nullptr);
    ASSERT_NE(out.screen[1].texture, nullptr);
    EXPECT_EQ(out.screen[2].texture, nullptr);
    // Front has the same lack of texture as Back but may not join its batch, or it would be drawn
    // below the text.
    EXPECT_EQ(out.screen[2].vertices[0].color, Color(0, 0, 1));
    // Brought to the top, the back panel draws last.
    canvasObject->FindChild("Back")->SetAsLastSibling();
    out = Draw();
    EXPECT_EQ(out.screen.back().vertices.back().color, Color(1, 0, 0));
}

// The two nested groups and the image's own colour each contribute a half: 0.5 * 0.5 * 0.5 =
// 0.125.
TEST_F(DrawListTest, OpacityMultipliesAndHiddenWidgetsDrawNothing) {
    UIRect* group = Widget("Group", {0, 0}, {400, 400});
    CanvasGroup* cg = group->object().AddComponent<CanvasGroup>();
    UIRect* inner = Widget("Inner", {0, 0}, {400, 400}, &group->object());
    CanvasGroup* innerCg = inner->object().AddComponent<CanvasGroup>();
    ui::Image* img = Panel("Dot", {0, 0}, {10, 10}, Color(1, 1, 1, 0.5f), &inner->object());
    cg->alpha = 0.5f;
    innerCg->alpha = 0.5f;
    UiDrawList out = Draw();
    ASSERT_EQ(out.screen.size(), 1u);
    EXPECT_FLOAT_EQ(out.screen[0].vertices[0].color.a, 0.125f);

    // Each case hides the dot in one way and then puts it back. The undo matters as much as the
    // set: the cases share one scene, so a state left behind would make the next case pass for the
    // wrong reason.
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    } cases[] = {
        {"group alpha 0", [&] { cg->alpha = 0; }, [&] { cg->alpha = 0.5f; }},
        {"widget disabled", [&] { img->SetEnabled(false); }, [&] { img->SetEnabled(true); }},
        {"object inactive", [&] { inner->object().SetActive(false); }, [&] { inner->object().SetActive(true); }},
        {"canvas disabled", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); }},
        {"empty fill", [&] { img->fillMethod = FillMethod::Radial360, img->SetFillAmount(0); },
         [&] { img->fillMethod = FillMethod::None; }},
        {"no size", [&] { img->object().GetComponent<UIRect>()->sizeDelta = Vec2(0); },
         [&] { img->object().GetComponent<UIRect>()->sizeDelta = Vec2(10); }},
    };
    for (auto& c : cases) {
        c.set();
        out = Draw();
        EXPECT_TRUE(out.screen.empty()) << c.what;
        c.undo();
        // One batch after the undo proves that the case itself had hidden the dot. After "empty
        // fill" the amount is still 0, so this also shows that FillMethod::None ignores it.
        EXPECT_EQ(Draw().screen.size(), 1u) << "after " << c.what;
    }
}

TEST_F(DrawListTest, AHeldButtonLooksPressed) {
    Button* b = AddButton("Ok", {0, 0}, {200, 100});
    UiDrawList before = Draw();
    ASSERT_EQ(before.screen.size(), 1u);
    Input::FeedFingerDown(0, Px({0, 0}));
    // The fed touch reaches the button only when a frame runs, so the frame has to come before
    // isPressed() and the second list.
    engine.RunFrame(0.02f);
    ASSERT_TRUE(b->isPressed());
    UiDrawList held = Draw();
    const Color c = held.screen[0].vertices[0].color;
    EXPECT_FLOAT_EQ(c.r, b->pressedColor.r);
    EXPECT_FLOAT_EQ(c.a, 1);
    Rect r0 = Bounds(before.screen[0]), r1 = Bounds(held.screen[0]);
    // Width shrinks by pressedScale while the centre stays put, so the button scales about its
    // middle and not about a corner.
    EXPECT_NEAR(r1.width, r0.width * b->pressedScale, 1e-3f);
    EXPECT_NEAR(r1.center().x, r0.center().x, 1e-3f);
    // The rectangle that takes touches stays as it was.
    EXPECT_TRUE(ui->IsOverWidget(Px({99, 0})));
    Input::FeedFingerUp(0, Px({0, 0}));
    engine.RunFrame(0.02f);
    // Compared exactly, not within a tolerance: releasing must bring back the very same rectangle,
    // with no remainder of the scaling.
    EXPECT_EQ(Bounds(Draw().screen[0]), r0);
    // Not interactable: faded.
    b->interactable = false;
    EXPECT_FLOAT_EQ(Draw().screen[0].vertices[0].color.a, b->disabledColor.a);
}

TEST_F(DrawListTest, TextLandsOnWholePixelsAtEveryScreenSize) {
    // The fractional centre is deliberate input: with whole numbers the glyphs could land on whole
    // pixels without any rounding in the layout.
    Text* t = Label("Level", {13.3f, 7.7f}, {600, 100}, "Level 12", 40);
    t->outlineColor = Color::Black();
    t->outlineWidth = 2;
    // The sizes cover scale 1, a half and two thirds of the reference, and one screen with another
    // aspect ratio. The fixture's TearDown puts the screen size back.
    for (auto [w, h] : {std::pair{1080, 1920}, {540, 960}, {720, 1280}, {1170, 2532}}) {
        Screen::Set(w, h);
        UiDrawList out = Draw();
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        ASSERT_EQ(out.screen.size(), 1u);
        const UiBatch& b = out.screen[0];
        ASSERT_TRUE(b.texture);
        // 7 glyphs drawn 9 times (8 outline copies under the text itself).
        EXPECT_EQ(b.vertices.size(), 7u * 9u * 4u);
        for (const UiVertex& v : b.vertices) {
            EXPECT_EQ(v.pos.x, std::round(v.pos.x));
            EXPECT_EQ(v.pos.y, std::round(v.pos.y));
        }
        // One atlas pixel to one screen pixel: a glyph's texture span equals its screen span.
        const UiVertex* q = &b.vertices[b.vertices.size() - 4];
        EXPECT_NEAR((q[1].uv.x - q[0].uv.x) * b.texture->width(), q[1].pos.x - q[0].pos.x, 1e-3f);
        EXPECT_NEAR((q[0].uv.y - q[3].uv.y) * b.texture->height(), q[3].pos.y - q[0].pos.y, 1e-3f);
        // The text colour comes last, over its outline.
        EXPECT_EQ(b.vertices.back().color, Color::White());
        EXPECT_EQ(b.vertices.front().color, Color::Black());
    }
    // Turning it black (as the need-wood display does) changes only the colour.
    t->color = Color::Black();
    EXPECT_EQ(Draw().screen[0].vertices.back().color, Color::Black());
}

TEST_F(DrawListTest, PicturesAndRoundedPanelsUseTheirTextures) {
    // The picture is twice as wide as high, so in the 100 x 100 panel it keeps the full width and
    // gets a height of 100 / 2 = 50.
    auto pic = std::make_shared<platform::Image>(4, 2, Color(0, 1, 0));
    ui::Image* img = Panel("Pic", {0, 0}, {100, 100}, Color::White());
    img->SetSprite(std::make_shared<Sprite>(pic));
    img->preserveAspect = true;
    UiDrawList out = Draw();
    ASSERT_EQ(out.screen.size(), 1u);
    EXPECT_EQ(out.screen[0].texture, pic);
    EXPECT_EQ(Bounds(out.screen[0]).height, 50);  // 2:1 fitted into a square

    // Swapped at run time.
    auto other = std::make_shared<platform::Image>(2, 2, Color(1, 0, 0));
    img->SetSprite(std::make_shared<Sprite>(other));
    EXPECT_EQ(Draw().screen[0].texture, other);

    // The sprite has to go first, since the rounded panel takes its texture from the disc. The
    // bounds then fill the whole 100 x 100 square again, although preserveAspect is still set.
    img->SetSprite(nullptr);
    img->cornerRadius = 20;
    out = Draw();
    EXPECT_EQ(out.screen[0].texture, Sprite::Disc(40));  // a 40-unit corner circle at scale 1
    EXPECT_EQ(out.screen[0].vertices.size(), 9u * 4u);  // nine-slice of the disc
    EXPECT_EQ(Bounds(out.screen[0]), (Rect{490, 910, 100, 100}));
}

TEST_F(DrawListTest, WorldCanvasesDrawInTheirPlane) {
    // Created with false and awakened by hand below, once the transform and the render mode are
    // set.
    SceneObject* w = World::Current().NewObject("NeedWood", nullptr, false);
    w->SetPosition({1, 2, 3});
    w->SetLocalScale(Vec3(0.01f));
    Canvas* wc = w->AddComponent<Canvas>();
    wc->renderMode = RenderMode::WorldSpace;
    World::Current().Awaken(w);
    Panel("Bg", {50, 0}, {100, 80}, Color(0, 1, 0), w);
    UiDrawList out = Draw();
    EXPECT_TRUE(out.screen.empty());
    ASSERT_EQ(out.world.size(), 1u);
    EXPECT_EQ(out.world[0].model, w->localToWorld());
    // The panel's centre (50, 0) and size (100, 80) give x from 0 to 100 and y from -40 to 40.
    // Neither the screen centre nor the 0.01 scale is in the vertices; the scale is in the model
    // matrix.
    EXPECT_EQ(Bounds(out.world[0].batch), (Rect{0, -40, 100, 80}));  // canvas units
    // Moving the panel in the world moves the model, not the vertices.
    w->SetPosition({5, 0, 0});
    UiDrawList moved = Draw();
    EXPECT_EQ(moved.world[0].model, w->localToWorld());
    Rect a = Bounds(moved.world[0].batch), b = Bounds(out.world[0].batch);
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.width, b.width, 1e-4f);
}

TEST_F(DrawListTest, ATargetOfAnotherSizeGetsTheSameLayoutScaled) {
    Panel("Box", {0, 0}, {200, 100}, Color::White());
    // Only the target size passed in differs; the screen stays 1080 x 1920. At half scale the box
    // is 100 x 50 around (270, 480), so it starts at (220, 455).
    UiDrawList out = Draw(540, 960);
    EXPECT_EQ(Bounds(out.screen[0]), (Rect{220, 455, 100, 50}));
}

// Whether a world label kept on screen is drawn, asked of an object without a layout, says what
// the placing says: a label in front of the camera on the object or below it is, one behind the
// camera, one that does not keep on screen, a disabled one and another object's are not.
TEST_F(DrawListTest, AWorldLabelIsShownInItsObjectExactlyWhenItIsPlaced) {
    SceneObject* eye = World::Current().NewObject("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    SceneObject* ship = World::Current().NewObject("Ship");
    SceneObject* other = World::Current().NewObject("Tree");
    // Sets the mode and keepOnScreen before Awaken, so the canvas wakes up with its final
    // settings. Position is in world space and is given after the parent.
    auto label = [&](SceneObject* parent, Vec3 at, bool keep) {
        SceneObject* o = World::Current().NewObject("Badge", parent, false);
        o->SetPosition(at);
        o->SetLocalScale(Vec3(0.01f));
        Canvas* c = o->AddComponent<Canvas>();
        c->renderMode = RenderMode::WorldSpace;
        c->keepOnScreen = keep;
        World::Current().Awaken(o);
        return c;
    };
    // Walks up from each placed label's canvas to its ancestors, starting with the canvas object
    // itself, so a label counts for every object above it. This is the reference answer for
    // WorldLabelShownIn.
    auto placed = [&](const SceneObject* within) {
        for (const auto& p : ui->PlaceWorldLabels())
            for (const SceneObject* o = &p.canvas->object(); o; o = o->parent())
                if (o == within) return true;
        return false;
    };
    Canvas* badge = label(ship, {0, 0, 10}, true);
    label(other, {0, 0, 10}, false);
    EXPECT_TRUE(ui->WorldLabelShownIn(*ship));
    // The label's own object counts as containing it, not only its parent.
    EXPECT_TRUE(ui->WorldLabelShownIn(badge->object()));
    EXPECT_FALSE(ui->WorldLabelShownIn(*other)) << "a label that does not keep on screen";
    badge->object().SetPosition({0, 0, -10});
    EXPECT_FALSE(ui->WorldLabelShownIn(*ship)) << "behind the camera";
    EXPECT_EQ(placed(ship), false);
    // Back in front of the camera and off its axis. The label has to be visible again here, so
    // that disabling it is the sole reason for the next false.
    badge->object().SetPosition({3, 1, 10});
    EXPECT_TRUE(ui->WorldLabelShownIn(*ship));
    EXPECT_EQ(placed(ship), true);
    badge->SetEnabled(false);
    EXPECT_FALSE(ui->WorldLabelShownIn(*ship)) << "disabled";
    EXPECT_EQ(placed(ship), false);
}
