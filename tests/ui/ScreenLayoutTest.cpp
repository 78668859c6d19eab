// What a player reads on the real play screen is never cut by the screen's edge, never hidden under
// the HUD and never runs into the edges of its panel; the start camera shows the level, not the
// empty ground behind the lumberjack.
#include "PlayScreen.h"

#include <algorithm>

#include "autoplay/AutoPlay.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LabelPlacer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "ui/HintControl.h"
#include "ui/ToastManager.h"

using namespace platform;
using platform::ui::Rect;

namespace {

bool Inside(const Rect& r, const Rect& in, float slack = 0.5f) {
    return r.xMin() >= in.xMin() - slack && r.yMin() >= in.yMin() - slack && r.xMax() <= in.xMax() + slack &&
           r.yMax() <= in.yMax() + slack;
}
bool Overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
    return a.xMin() < b.xMax() - slack && b.xMin() < a.xMax() - slack && a.yMin() < b.yMax() - slack &&
           b.yMin() < a.yMax() - slack;
}
std::string Describe(const Rect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " .. " +
           std::to_string(static_cast<int>(r.xMax())) + ", " + std::to_string(static_cast<int>(r.yMax())) + "]";
}

class ScreenLayout : public PlayScreen {
protected:
    // Checks every label in the world as it is drawn now; `when` names the moment in failures.
    void CheckLabels(const std::string& when) {
        ui::UiSystem* ui = ui::UiSystem::Current();
        ASSERT_TRUE(ui);
        auto placed = ui->PlaceWorldLabels();
        const auto& clear = ui->keepClearRects();
        ASSERT_GE(clear.size(), 3u) << "the HUD's level, money and gear keep clear";
        const Rect safe = ui::SafeArea(Screen::width(), Screen::height());
        // Every world canvas with something to read is placed.
        for (ui::Canvas* c : ui->canvases()) {
            if (c->isScreenSpace() || c->object().GetComponentsInChildren<ui::Text>().empty()) continue;
            bool found = std::any_of(placed.begin(), placed.end(), [&](auto& p) { return p.canvas == c; });
            // A label well in front of the camera (one beside or behind it cannot be shown).
            Vec3 at = Camera::main()->WorldToScreenPoint(c->object().position());
            if (at.z > Camera::main()->nearClipPlane + 1.0f) {
                EXPECT_TRUE(found) << when << ": the label " << c->object().name() << " is not kept on screen";
            }
        }
        for (size_t i = 0; i < placed.size(); ++i) {
            const auto& p = placed[i];
            const std::string name = when + ": " + p.canvas->object().parent()->name() + "/" + p.canvas->object().name() + " at " +
                                     Describe(p.placed);
            if (p.placed.width <= 1 || p.placed.height <= 1) continue;  // popping in or out
            // Readable: never a wall of wood close to the camera, never a speck far away.
            const float scale = Screen::height() / 1920.0f;
            if (p.canvas->maxScreenHeight > 0) {
                EXPECT_LE(p.placed.height, p.canvas->maxScreenHeight * scale + 1) << name << " is too big";
            }
            if (p.canvas->minScreenHeight > 0 && p.scale < 2.49f) {
                EXPECT_GE(p.placed.height, p.canvas->minScreenHeight * scale - 1) << name << " is too small to read";
            }
            EXPECT_TRUE(Inside(p.placed, safe)) << name << " is cut by the screen's edge";
            for (const Rect& r : clear) EXPECT_FALSE(Overlap(p.placed, r)) << name << " is under the HUD's " << Describe(r);
            for (size_t j = 0; j < i; ++j)
                if (placed[j].canvas->labelPriority > p.canvas->labelPriority) {
                    EXPECT_FALSE(Overlap(p.placed, placed[j].placed))
                        << name << " covers " << placed[j].canvas->object().parent()->name();
                }
        }
    }
    SceneObject* Screen_() { return &ui::Canvas::ScreenCanvas()->object(); }
};

TEST_F(ScreenLayout, TheStartCameraPutsTheLumberjackLowWithTheLevelAheadOfHim) {
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Boot(level);
        StartLevel();
        SceneObject* jack = &GameScene::instance->level->player->object();
        Vec3 feet = Camera::main()->WorldToScreenPoint(jack->position());
        EXPECT_GT(feet.y, 0.2f * Screen::height());
        EXPECT_LT(feet.y, 0.4f * Screen::height()) << "the lower part of the screen shows empty ground";
        EXPECT_NEAR(feet.x, 0.5f * Screen::width(), 0.05f * Screen::width());
        CheckLabels("the start of level " + std::to_string(level));
    }
}

TEST_F(ScreenLayout, LabelsStayWholeOnScreenOffTheHudAndOffMoreImportantLabelsThroughPlay) {
    // The game plays itself through the first levels (chopping with "+N" over the count, handing in
    // at the ship, beasts and their markers, the next level), then up the hill of level 4.
    AutoPlay::SetEnabled(true);
    int checks = 0;
    for (auto [level, seconds] : {std::pair{1, 45}, std::pair{4, 20}}) {
        Boot(level);
        for (int frame = 0; frame < 60 * seconds && !HasFailure(); ++frame) {
            Frames(1);
            if (frame % 6 == 0 && GameManager::instance && Camera::main()) {
                CheckLabels("level " + std::to_string(GameManager::instance->curLevel) + " at frame " + std::to_string(frame));
                ++checks;
            }
        }
        if (level == 1) {
            EXPECT_GE(GameManager::instance->curLevel, 2) << "the run did not get past level 1";
        }
    }
    AutoPlay::SetEnabled(false);
    EXPECT_GT(checks, 500);
}

// The ink of a text, in screen pixels.
Rect InkOf(const ui::Text& t) {
    ui::TextLayout l = t.Layout(ui::UIRect::RectOf(t.object()), 1);
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const auto& g : l.glyphs) {
        for (Vec2 c : {g.rect.min(), g.rect.max()}) {
            Vec2 s = Vec2(t.object().localToWorld() * Vec4(c, 0, 1));
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
    }
    lo -= Vec2(t.outlineWidth);
    hi += Vec2(t.outlineWidth);
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST_F(ScreenLayout, EveryTextOfTheInterfaceFitsInsideItsPanelAndTheScreen) {
    Boot(1);
    SceneObject* screen = Screen_();
    // Open every screen at once: the result's two panels, the settings, the tip, and the toast with
    // the longest of the hints; the level label with the longest level the URL accepts.
    for (const char* path : {"Result", "Result/Success", "Result/Fail", "Settings", "HUD/Tip", "HUD/Progress", "HUD/Shop", "Toast"}) {
        SceneObject* o = screen->FindChild(path);
        ASSERT_TRUE(o) << path;
        o->SetActive(true);
    }
    std::string longest;
    for (auto h : {HintControl::Chop, HintControl::Wood, HintControl::Net})
        if (std::string(HintControl::Text(h)).size() > longest.size()) longest = HintControl::Text(h);
    ToastManager::Current()->toastText->SetText(longest);
    ASSERT_TRUE(screen->FindChild("HUD/Level"));
    screen->FindChild("HUD/Level")->GetComponent<ui::Text>()->SetText("Level 1000000");

    // Portrait as designed, phones with a status bar and a home indicator upright and turned (the
    // notch on a side), and a laptop's browser window.
    struct Case {
        const char* what;
        int w, h;
        ScreenInsets insets;
    } cases[] = {
        {"1080 x 1920", 1080, 1920, {}},
        {"a phone, upright", 1170, 2532, {141, 0, 102, 0}},
        {"a phone, turned", 2532, 1170, {0, 141, 63, 141}},
        {"a short phone, turned", 1688, 780, {0, 94, 42, 94}},
        {"a laptop's window", 1280, 720, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::Set(c.w, c.h);
        Screen::SetInsets(c.insets);
        ui::UiSystem::Current()->Layout();
        const Rect safe = ui::SafeArea(Screen::width(), Screen::height(), Screen::insets());
        const float margin = 24 * Screen::height() / 1920.0f * (c.w > c.h ? 1920.0f / c.w : 1);
        int texts = 0;
        for (ui::Text* t : screen->GetComponentsInChildren<ui::Text>()) {
            if (t->text.empty()) continue;
            ++texts;
            const std::string name = t->object().name() + " \"" + t->text + "\"";
            ui::TextLayout l = t->Layout(ui::UIRect::RectOf(t->object()), 1);
            EXPECT_EQ(l.lineWidths.size(), static_cast<size_t>(std::count(t->text.begin(), t->text.end(), '\n') + 1))
                << name << " does not fit on its lines";
            Rect ink = InkOf(*t);
            EXPECT_TRUE(Inside(ink, safe)) << name << " at " << Describe(ink) << " is cut by the screen or its insets";
            // Inside the panel it is written on (the nearest picture behind it that shows), with room.
            for (SceneObject* o = &t->object(); o && o != screen; o = o->parent()) {
                ui::Image* panel = o->GetComponent<ui::Image>();
                if (!panel || panel->color.a < 0.3f) continue;
                Rect r = ui::UIRect::RectOf(*o);
                Vec2 a = Vec2(o->localToWorld() * Vec4(r.min(), 0, 1)), b = Vec2(o->localToWorld() * Vec4(r.max(), 0, 1));
                Rect inner{a.x + margin, a.y + margin * 0.5f, b.x - a.x - 2 * margin, b.y - a.y - margin};
                EXPECT_TRUE(Inside(ink, inner)) << name << " at " << Describe(ink) << " runs to the edges of " << o->name()
                                                << " " << Describe(Rect{a.x, a.y, b.x - a.x, b.y - a.y});
                break;
            }
        }
        EXPECT_GT(texts, 12);
        // The title shows the tip to start and the shop's button together: the button covers none of the tip.
        SceneObject* shop = screen->FindChild("HUD/Shop");
        const Rect r = ui::UIRect::RectOf(*shop);
        const Vec2 a = Vec2(shop->localToWorld() * Vec4(r.min(), 0, 1)), b = Vec2(shop->localToWorld() * Vec4(r.max(), 0, 1));
        const Rect button{a.x, a.y, b.x - a.x, b.y - a.y}, tip = InkOf(*screen->FindChild("HUD/Tip")->GetComponent<ui::Text>());
        EXPECT_FALSE(Overlap(button, tip)) << "the shop's button " << Describe(button) << " covers the tip " << Describe(tip);
        EXPECT_TRUE(Inside(button, safe)) << "the shop's button " << Describe(button);
    }
    Screen::SetInsets({});
}

}  // namespace
