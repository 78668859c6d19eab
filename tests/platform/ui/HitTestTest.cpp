/*
 * Builds small widget trees and asks UiSystem what lies under a screen pixel, checking which
 * widgets take a touch and which let it through. Widgets are placed in canvas units from their
 * parent's centre, and Px turns a canvas point into the pixel to ask about. Raycast tells the
 * widget, its button and whether that button may act; IsOverWidget answers only yes or no. The
 * tests change fields, order or transforms and ask again without running a frame, so the answers
 * must follow the present state of the scene.
 */
#include "UiTestScene.h"

using namespace uitest;

class HitTestTest : public UiScene {};

TEST_F(HitTestTest, OnlyInteractiveWidgetsCountAsOverTheInterface) {
    UIRect* deco = Widget("Decoration", {0, 0}, {300, 300});
    ui::Image* decoImage = deco->object().AddComponent<ui::Image>();
    UIRect* label = Widget("Label", {0, 400}, {300, 100});
    label->object().AddComponent<Text>()->text = "Level 3";
    // y points up, so this lies below the centre and covers x -150 to 150 and y -450 to -350. The
    // points checked below are one unit inside the corner and one unit outside the right edge.
    Button* b = AddButton("Next", {0, -400}, {300, 100});

    EXPECT_FALSE(ui->IsOverWidget(Px({0, 0})));    // a picture lets touches through
    EXPECT_FALSE(ui->IsOverWidget(Px({0, 400})));  // so does a text
    EXPECT_TRUE(ui->IsOverWidget(Px({0, -400})));
    EXPECT_TRUE(ui->IsOverWidget(Px({149, -449})));  // edges count
    EXPECT_FALSE(ui->IsOverWidget(Px({151, -400})));
    EXPECT_EQ(ui->Raycast(Px({0, -400})).button, b);
    // The game asks through the input layer.
    EXPECT_TRUE(Input::IsPointerOverWidget(Px({0, -400})));
    EXPECT_FALSE(Input::IsPointerOverWidget(Px({0, 0})));

    // Marked as a target, a picture blocks: a touch on it is over the interface but no button's.
    decoImage->raycastTarget = true;
    UiSystem::Hit h = ui->Raycast(Px({0, 0}));
    EXPECT_EQ(h.widget, decoImage);
    EXPECT_EQ(h.button, nullptr);
    // Even with its colour fully clear (an invisible blocker).
    decoImage->color.a = 0;
    // The picture's own alpha does not take it out of the hit test, whereas a CanvasGroup alpha of
    // 0 does, as the group test further down expects.
    EXPECT_TRUE(ui->IsOverWidget(Px({0, 0})));
}

TEST_F(HitTestTest, LaterSiblingsAreOnTop) {
    // A covers x -100 to 100 and B covers -50 to 150: they overlap at 0, and -90 belongs to A
    // alone.
    Button* a = AddButton("A", {0, 0}, {200, 200});
    Button* b = AddButton("B", {50, 0}, {200, 200});
    EXPECT_EQ(ui->Raycast(Px({0, 0})).button, b);
    EXPECT_EQ(ui->Raycast(Px({-90, 0})).button, a);  // only A there
    a->object().SetAsLastSibling();
    EXPECT_EQ(ui->Raycast(Px({0, 0})).button, a);
    // A child is above its parent; a picture inside a button belongs to the button.
    UIRect* icon = Widget("Icon", {0, 0}, {50, 50}, &b->object());
    // Icon is centred on its parent B, which puts it at canvas x = 50, the point asked about
    // below.
    ui::Image* iconImage = icon->object().AddComponent<ui::Image>();
    iconImage->raycastTarget = true;
    // A was raised above B earlier and also covers x = 50, so B has to go last again; its icon
    // rises with it.
    b->object().SetAsLastSibling();
    UiSystem::Hit h = ui->Raycast(Px({50, 0}));
    EXPECT_EQ(h.widget, iconImage);
    EXPECT_EQ(h.button, b);
}

TEST_F(HitTestTest, OpacityGroupsInactiveObjectsAndDisabledWidgetsAreNotHit) {
    // An earlier sibling under everything else. It gets the touch whenever the Panel branch lets
    // it through, which proves more than getting no hit.
    Button* below = AddButton("Below", {0, 0}, {400, 400});
    UIRect* panel = Widget("Panel", {0, 0}, {400, 400});
    CanvasGroup* group = panel->object().AddComponent<CanvasGroup>();
    UIRect* inner = Widget("Inner", {0, 0}, {100, 100}, &panel->object());
    CanvasGroup* innerGroup = inner->object().AddComponent<CanvasGroup>();
    Button* top = AddButton("Top", {0, 0}, {100, 100}, &inner->object());
    const Vec2 p = Px({0, 0});
    ASSERT_EQ(ui->Raycast(p).button, top);

    // Every row changes the same scene, so undo must restore all that set changed. A want of below
    // means the touch passes through Top; top with false means Top still swallows the touch but
    // may not act on it. The disabled group also gets alpha 0, so it would hide Top if it still
    // counted.
    struct Case {
        const char* what;
        std::function<void()> set, undo;
        Button* want;
        bool interactable;
    } cases[] = {
        {"outer alpha 0", [&] { group->alpha = 0; }, [&] { group->alpha = 1; }, below, true},
        {"alphas multiply to 0", [&] { group->alpha = 0.5f, innerGroup->alpha = 0; },
         [&] { group->alpha = 1, innerGroup->alpha = 1; }, below, true},
        {"faint but visible", [&] { group->alpha = 0.01f; }, [&] { group->alpha = 1; }, top, true},
        {"blocksRaycasts off", [&] { group->blocksRaycasts = false; }, [&] { group->blocksRaycasts = true; }, below, true},
        {"group disabled", [&] { group->alpha = 0, group->SetEnabled(false); },
         [&] { group->alpha = 1, group->SetEnabled(true); }, top, true},
        {"not interactable: hit, no click", [&] { innerGroup->interactable = false; },
         [&] { innerGroup->interactable = true; }, top, false},
        {"button not interactable", [&] { top->interactable = false; }, [&] { top->interactable = true; }, top, false},
        {"button disabled", [&] { top->SetEnabled(false); }, [&] { top->SetEnabled(true); }, below, true},
        {"object inactive", [&] { top->object().SetActive(false); }, [&] { top->object().SetActive(true); }, below, true},
        {"parent inactive", [&] { panel->object().SetActive(false); }, [&] { panel->object().SetActive(true); }, below, true},
        {"scaled to nothing", [&] { inner->object().SetLocalScale(Vec3(0)); },
         [&] { inner->object().SetLocalScale(Vec3(1)); }, below, true},
    };
    for (auto& c : cases) {
        c.set();
        UiSystem::Hit h = ui->Raycast(p);
        EXPECT_EQ(h.button, c.want) << c.what;
        EXPECT_EQ(h.interactable, c.interactable) << c.what;
        c.undo();
        // Stops at the first row that leaves something behind, since later rows would then fail
        // for the wrong reason.
        ASSERT_EQ(ui->Raycast(p).button, top) << "after " << c.what;
    }

    // Nothing on a disabled canvas is hit.
    canvas->SetEnabled(false);
    EXPECT_FALSE(ui->IsOverWidget(p));
    canvas->SetEnabled(true);
    EXPECT_TRUE(ui->IsOverWidget(p));
}

TEST_F(HitTestTest, CanvasesStackBySortingOrder) {
    Button* low = AddButton("Low", {0, 0}, {100, 100});
    SceneObject* second = NewObject("Overlay");
    Canvas* overlay = second->AddComponent<Canvas>();
    Button* high = AddButton("High", {0, 0}, {100, 100}, second);
    EXPECT_EQ(ui->Raycast(Px({0, 0})).button, high);  // enabled later, drawn later
    // The sorting order outranks the order of enabling, so -1 puts the newer canvas underneath.
    overlay->sortingOrder = -1;
    EXPECT_EQ(ui->Raycast(Px({0, 0})).button, low);
    // World canvases are not hit.
    second->SetActive(false);
    SceneObject* world = NewObject("World");
    world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    // This is the pixel position of the screen centre, so the canvas would be hit here if it were
    // treated as a screen canvas. The fixture's canvas is switched off next so that Low cannot
    // answer instead.
    world->SetPosition({540, 960, 0});
    canvas->SetEnabled(false);
    AddButton("InTheWorld", {0, 0}, {1000, 1000}, world);
    EXPECT_FALSE(ui->IsOverWidget(Px({0, 0})));
}

TEST_F(HitTestTest, ScaledAndRotatedWidgetsAreHitWhereTheyAreDrawn) {
    Button* b = AddButton("Wide", {0, 0}, {400, 40});
    b->object().SetLocalEulerAngles({0, 0, 90});  // now tall and thin
    // Turned by 90 degrees, the 400 x 40 box reaches 200 up and down but only 20 sideways. A test
    // against the unturned box would get both answers the wrong way round.
    EXPECT_TRUE(ui->IsOverWidget(Px({0, 190})));
    EXPECT_FALSE(ui->IsOverWidget(Px({190, 0})));
    b->object().SetLocalEulerAngles({0, 0, 0});
    b->object().SetLocalScale({0.5f, 1, 1});
    // Half the width is now 200 * 0.5 = 100, so 99 is inside and 101 outside.
    EXPECT_TRUE(ui->IsOverWidget(Px({99, 0})));
    EXPECT_FALSE(ui->IsOverWidget(Px({101, 0})));
    // On a smaller screen the same widget covers fewer pixels.
    Screen::Set(540, 960);
    // Half the screen size halves the canvas scale, so the half-width of 100 units covers 50
    // pixels around the new centre (270, 480). Px cannot be used here, because its offset fits
    // only 1080 x 1920.
    EXPECT_TRUE(ui->IsOverWidget({270 + 49, 480}));
    EXPECT_FALSE(ui->IsOverWidget({270 + 51, 480}));
}
