#include <algorithm>
#include <cmath>

#include "UiTestScene.h"

using namespace uitest;

TEST(CanvasScale, BlendsWidthAndHeightRatios) {
    struct Case {
        Vec2 screen;
        float match, scale;
    } cases[] = {
        {{1080, 1920}, 0.5f, 1},       {{540, 960}, 0.5f, 0.5f},      {{2160, 3840}, 0.5f, 2},
        {{1080, 1080}, 0, 1},          {{1080, 1080}, 1, 0.5625f},    {{1080, 1080}, 0.5f, 0.75f},
        {{1920, 1080}, 0.5f, 1},       // twice as wide and half as tall cancel out in log space
        {{720, 1280}, 0.5f, 2.0f / 3}, {{1080, 1920}, 7, 1},          // match is clamped
        {{0, 1920}, 0.5f, 1},          // no screen yet
        // A landscape screen is measured turned to portrait: the shorter side sizes the interface,
        // and a phone turned either way shows it at one size.
        {{1920, 1080}, 0, 1},          {{1920, 1080}, 1, 1},          {{1280, 720}, 0.5f, 2.0f / 3},
        {{844, 390}, 0.5f, 0.39842f},  {{390, 844}, 0.5f, 0.39842f},
    };
    for (auto c : cases)
        EXPECT_NEAR(Canvas::ScaleFactor(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor({1080, 1920}, {0, 0}, 0.5f), 1);
}

class CanvasLayoutTest : public UiScene {};

TEST_F(CanvasLayoutTest, WorldPositionOfAWidgetIsItsScreenPixel) {
    // Top-right corner, 20 x 30 units in from it, pivot on that corner.
    UIRect* r = Widget("Money", {-20, -30}, {200, 100});
    r->anchorMin = r->anchorMax = r->pivot = Vec2(1, 1);
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1080, 1920, 1}, {540, 960, 0.5f}, {2160, 3840, 2}, {1080, 2400, 0}};
    for (auto c : cases) {
        Screen::Set(c.w, c.h);
        ui->Layout();
        const float s = c.scale > 0 ? c.scale : canvas->scaleFactor();
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
        Vec3 p = r->object().position();
        EXPECT_NEAR(p.x, c.w - 20 * s, 1e-2f);
        EXPECT_NEAR(p.y, c.h - 30 * s, 1e-2f);
        EXPECT_NEAR(p.z, 0, 1e-6f);
        Rect wr = r->worldRect();
        EXPECT_NEAR(wr.width, 200 * s, 1e-2f);
        EXPECT_NEAR(wr.xMax(), c.w - 20 * s, 1e-2f);
        EXPECT_NEAR(wr.yMax(), c.h - 30 * s, 1e-2f);
        // The canvas itself covers the screen.
        EXPECT_NEAR(canvas->rect().width * s, c.w, 1e-2f);
        EXPECT_NEAR(canvas->rect().height * s, c.h, 1e-2f);
    }
}

TEST_F(CanvasLayoutTest, AnchorsAndPivotsPlaceTheRectangle) {
    UIRect* parent = Widget("Panel", {0, 0}, {400, 300});
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, pos;
        Vec2 wantLocal, wantSize;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 40}, {10, 20}, {10, 20}, {50, 40}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {50, 40}, {10, 20}, {-190, -130}, {50, 40}},
        {"pivot top-right on the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {50, 40}, {0, 0}, {0, 0}, {50, 40}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {0, 0}, {380, 260}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 50}, {0, 0}, {0, 150}, {400, 50}},
        {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, -150}, {200, 300}},
        {"inverted size clamps", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, 20}, {0, 0}, {0, 0}, {0, 20}},
    };
    for (auto& c : cases) {
        UIRect* r = Widget(c.what, {0, 0}, {1, 1}, &parent->object());
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->sizeDelta = c.sizeDelta;
        r->anchoredPosition = c.pos;
        r->Apply();
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(r->object().localPosition().x, c.wantLocal.x, 1e-4f);
        EXPECT_NEAR(r->object().localPosition().y, c.wantLocal.y, 1e-4f);
        EXPECT_NEAR(r->size().x, c.wantSize.x, 1e-4f);
        EXPECT_NEAR(r->size().y, c.wantSize.y, 1e-4f);
        EXPECT_NEAR(r->rect().xMin(), -c.pivot.x * c.wantSize.x, 1e-4f);
    }
    // A stretched child follows its parent's size; grandchildren follow in turn.
    UIRect* fill = Widget("Fill", {0, 0}, {0, 0}, &parent->object());
    fill->FillParent();
    UIRect* inner = Widget("Inner", {0, 0}, {0, 0}, &fill->object());
    inner->SetAnchors({0, 0}, {0.5f, 1});
    parent->SetSizeDelta({800, 100});
    EXPECT_EQ(fill->size(), Vec2(800, 100));
    EXPECT_EQ(inner->size(), Vec2(400, 100));
}

TEST_F(CanvasLayoutTest, AWidgetInTheSafeAreaKeepsClearOfTheInsetsWhileTheRestFillsTheScreen) {
    // A HUD laid out in the safe area, with a label at its top-left corner and a bar stretched
    // along its top; a backdrop beside it fills the whole screen.
    UIRect* hud = Widget("HUD", {0, 0}, {0, 0});
    hud->FillParent();
    hud->safeArea = true;
    UIRect* label = Widget("Level", {50, -70}, {520, 120}, &hud->object());
    label->anchorMin = label->anchorMax = label->pivot = Vec2(0, 1);
    UIRect* bar = Widget("Bar", {0, 0}, {0, 64}, &hud->object());
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    UIRect* backdrop = Widget("Dim", {0, 0}, {0, 0});
    backdrop->FillParent();
    struct Case {
        const char* what;
        int w, h;
        ScreenInsets insets;  // pixels
    } cases[] = {
        {"no insets", 1080, 1920, {}},
        {"a phone's status bar and home indicator", 1080, 1920, {141, 0, 102, 0}},
        {"a notch on the left in landscape", 2532, 1170, {0, 141, 63, 141}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::Set(c.w, c.h);
        Screen::SetInsets(c.insets);
        ui->Layout();
        const float s = canvas->scaleFactor();
        const Rect l = label->worldRect(), b = bar->worldRect(), d = backdrop->worldRect();
        EXPECT_NEAR(l.xMin(), c.insets.left + 50 * s, 0.05f);
        EXPECT_NEAR(l.yMax(), c.h - c.insets.top - 70 * s, 0.05f);
        EXPECT_NEAR(b.xMin(), c.insets.left, 0.05f);
        EXPECT_NEAR(b.xMax(), c.w - c.insets.right, 0.05f);
        EXPECT_NEAR(b.yMax(), c.h - c.insets.top, 0.05f);
        EXPECT_NEAR(hud->worldRect().yMin(), c.insets.bottom, 0.05f);
        EXPECT_NEAR(d.xMin(), 0, 0.05f);
        EXPECT_NEAR(d.yMax(), c.h, 0.05f);
        EXPECT_NEAR(d.width, c.w, 0.05f);
    }
}

TEST_F(CanvasLayoutTest, APanelAndItsButtonShrinkTogetherToFitAShortScreen) {
    // A card of 860 x 860 units a little above the centre, its button below it, both in a box of
    // 900 x 1000 units.
    UIRect* panel = Widget("Panel", {0, 60}, {860, 860});
    UIRect* next = Widget("Next", {0, -250}, {520, 160});
    for (UIRect* r : {panel, next}) r->fitBox = {900, 1000};
    struct Case {
        int w, h;
        bool shrinks;
    } cases[] = {{1080, 1920, false}, {2340, 1080, true}, {1688, 780, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::Set(c.w, c.h);
        ui->Layout();
        const float s = canvas->scaleFactor();
        const Rect room = canvas->rect();
        const float k = std::min({1.0f, room.width / 900, room.height / 1000});
        EXPECT_EQ(k < 1, c.shrinks);
        EXPECT_NEAR(panel->object().localScale().x, k, 1e-5f);
        EXPECT_NEAR(next->object().localScale().y, k, 1e-5f);
        const Rect p = panel->worldRect(), n = next->worldRect();
        // Whole inside the screen, centred, the button still 310 units below the panel's centre.
        EXPECT_GE(p.yMin(), -0.5f);
        EXPECT_LE(p.yMax(), c.h + 0.5f);
        EXPECT_NEAR(p.x + p.width / 2, c.w / 2.0f, 0.05f);
        EXPECT_NEAR((p.y + p.height / 2) - (n.y + n.height / 2), 310 * s * k, 0.05f);
        EXPECT_NEAR(p.height, 860 * s * k, 0.05f);
    }
}

TEST_F(CanvasLayoutTest, ALandscapeScreenPlacesAWidgetByItsLandscapePlacementAndUprightAgainByItsOwn) {
    // Upright under the middle of the screen; turned, in the right half, fitted in its own box there.
    UIRect* r = Widget("Cards", {0, -500}, {1000, 520});
    r->fitBox = {1000, 1850};
    r->landscape.anchorMin = {0.75f, 0.5f};
    r->landscape.anchorMax = {0.75f, 0.5f};
    r->landscape.anchoredPosition = {0, 0};
    r->landscape.fitBox = {1200, 1200};
    UIRect* plain = Widget("Back", {40, -70}, {200, 110});

    Screen::Set(1080, 1920);
    ui->Layout();
    EXPECT_NEAR(r->worldRect().center().x, 540, 0.05f);
    EXPECT_NEAR(r->worldRect().center().y, 960 - 500, 0.05f);
    EXPECT_FLOAT_EQ(r->object().localScale().x, 1);

    Screen::Set(1280, 720);  // 1920 x 1080 units
    ui->Layout();
    const float s = canvas->scaleFactor(), k = 1080.0f / 1200;
    // Its place shrinks toward the middle with it.
    EXPECT_NEAR(r->worldRect().center().x, 640 + 320 * k, 0.05f);
    EXPECT_NEAR(r->worldRect().center().y, 360, 0.05f);
    EXPECT_NEAR(r->worldRect().width, 1000 * s * k, 0.05f) << "the size kept, fitted to the landscape box";
    EXPECT_NEAR(r->object().localScale().x, k, 1e-5f);
    EXPECT_EQ(r->sizeDelta, Vec2(1000, 520));
    EXPECT_EQ(plain->anchoredPosition, Vec2(40, -70)) << "a widget with no landscape placement keeps its own";

    // Moved by code while turned, upright again, and turned once more: each placement keeps its own.
    r->SetAnchoredPosition({0, 100});
    Screen::Set(1080, 1920);
    ui->Layout();
    EXPECT_EQ(r->anchoredPosition, Vec2(0, -500));
    EXPECT_NEAR(r->worldRect().center().x, 540, 0.05f);
    EXPECT_FLOAT_EQ(r->object().localScale().x, 1) << "fitted again to its upright box";
    Screen::Set(1280, 720);
    ui->Layout();
    EXPECT_EQ(r->anchoredPosition, Vec2(0, 100));
    EXPECT_NEAR(r->worldRect().center().y, 360 + 100 * s * k, 0.05f);
}

TEST(ScreenInsets, ReportsThatMakeNoSenseAreTamed) {
    Screen::Set(1080, 1920);
    struct Case {
        ScreenInsets given, kept;
    } cases[] = {
        {{141, 0, 102, 0}, {141, 0, 102, 0}},
        {{-5, NAN, INFINITY, 3}, {0, 0, 0, 3}},
        // Opposite insets leave at least half the screen.
        {{1500, 800, 500, 0}, {720, 540, 240, 0}},
    };
    for (const Case& c : cases) {
        Screen::SetInsets(c.given);
        const ScreenInsets& k = Screen::insets();
        EXPECT_NEAR(k.top, c.kept.top, 1e-3f);
        EXPECT_NEAR(k.right, c.kept.right, 1e-3f);
        EXPECT_NEAR(k.bottom, c.kept.bottom, 1e-3f);
        EXPECT_NEAR(k.left, c.kept.left, 1e-3f);
    }
    Screen::SetInsets({});
}

TEST_F(CanvasLayoutTest, MovingTheObjectMovesTheRectangle) {
    UIRect* r = Widget("Coin", {0, 0}, {50, 50});
    r->anchorMin = r->anchorMax = Vec2(1, 0);  // bottom-right anchor
    r->Apply();
    // A routine puts the coin at a screen point; the next layout keeps it there.
    r->object().SetPosition({700, 300, 0});
    engine.RunFrame(0.02f);
    EXPECT_NEAR(r->object().position().x, 700, 1e-3f);
    EXPECT_NEAR(r->object().position().y, 300, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition.x, 700 - 1080, 1e-3f);
    // A smaller screen keeps it the same distance (in canvas units) from its anchor.
    Screen::Set(540, 960);
    engine.RunFrame(0.02f);
    EXPECT_NEAR(r->object().position().x, 540 + (700 - 1080) * 0.5f, 1e-3f);
    EXPECT_NEAR(r->object().position().y, 300 * 0.5f, 1e-3f);
    // Writing the field wins over the transform.
    r->anchoredPosition = {-10, 10};
    engine.RunFrame(0.02f);
    EXPECT_NEAR(r->object().position().x, 540 - 5, 1e-3f);
}

TEST_F(CanvasLayoutTest, WidgetsAreInPlaceAsSoonAsTheyAreMade) {
    // A widget made by a template is placed before the instantiating call returns, so game code
    // can read its world position at once.
    Screen::Set(540, 960);
    SceneObject* o = World::Current().NewObject("Icon", canvasObject, false);
    UIRect* r = o->AddComponent<UIRect>();
    r->anchorMin = r->anchorMax = Vec2(0, 1);
    r->anchoredPosition = {100, -100};
    World::Current().Awaken(o);
    EXPECT_NEAR(o->position().x, 50, 1e-3f);
    EXPECT_NEAR(o->position().y, 960 - 50, 1e-3f);
}

TEST_F(CanvasLayoutTest, WorldCanvasKeepsItsOwnPlacement) {
    // Built as a template builds it: fields first, then the lifecycle.
    SceneObject* w = World::Current().NewObject("NeedWood", nullptr, false);
    w->SetPosition({1, 2, 3});
    w->SetLocalScale(Vec3(0.01f));
    Canvas* wc = w->AddComponent<Canvas>();
    wc->renderMode = RenderMode::WorldSpace;
    wc->size = {200, 80};
    World::Current().Awaken(w);
    UIRect* label = Widget("Label", {50, 0}, {100, 80}, w);
    engine.RunFrame(0.02f);
    EXPECT_EQ(w->position(), Vec3(1, 2, 3));
    EXPECT_EQ(w->localScale(), Vec3(0.01f));
    EXPECT_NEAR(label->object().position().x, 1.5f, 1e-5f);
    EXPECT_EQ(wc->rect(), (Rect{-100, -40, 200, 80}));
}
