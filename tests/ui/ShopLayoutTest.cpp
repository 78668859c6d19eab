// The shop on every screen: upright and turned, on phones with their insets and in a laptop's
// window, every text and button is whole inside the safe area, no button lies over another, the
// lumberjack on show stands clear of them, and a tap on a card chooses it.
#include "PlayScreen.h"

#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LabelPlacer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"
#include "ui/ShopUI.h"

using namespace platform;
using platform::ui::Rect;

namespace {

// The edges count as inside, and there is no slack as in the overload for rectangles.
bool Inside(Vec2 p, const Rect& r) { return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax(); }
bool Inside(const Rect& r, const Rect& in, float slack = 0.5f) {
    return r.xMin() >= in.xMin() - slack && r.yMin() >= in.yMin() - slack && r.xMax() <= in.xMax() + slack &&
           r.yMax() <= in.yMax() + slack;
}
// True only when the two share more than `slack` pixels both across and up. With a ending at x =
// 100.4 and b starting at 100, 100 < 100.4 - 0.5 fails, so buttons that merely touch through
// rounding do not count.
bool Overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
    return a.xMin() < b.xMax() - slack && b.xMin() < a.xMax() - slack && a.yMin() < b.yMax() - slack &&
           b.yMin() < a.yMax() - slack;
}
// Prints the two opposite corners, not a corner and a size, with fractions cut off: an edge at
// 99.7 reads as 99, so a failure of under a pixel may not show in the numbers.
std::string Describe(const Rect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " .. " +
           std::to_string(static_cast<int>(r.xMax())) + ", " + std::to_string(static_cast<int>(r.yMax())) + "]";
}

// The ink of a text, in screen pixels.
Rect InkOf(const ui::Text& t) {
    ui::TextLayout l = t.Layout(ui::UIRect::RectOf(t.object()), 1);
    // Started inside out so that the first corner sets both ends. A layout without glyphs would
    // leave them infinite, which is why the test skips empty texts before it calls this.
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const auto& g : l.glyphs)
        for (Vec2 c : {g.rect.min(), g.rect.max()}) {
            // The 1 in the last place makes the matrix apply the object's position as well as its
            // scale and turn.
            Vec2 s = Vec2(t.object().localToWorld() * Vec4(c, 0, 1));
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
    lo -= Vec2(t.outlineWidth);
    hi += Vec2(t.outlineWidth);
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

class ShopLayout : public PlayScreen {
protected:
    // Loads the shop directly instead of going through Boot. Call it once in a test, while engine_
    // is still empty: the new Engine is built before the assignment would release an old one. The
    // result can be null, so the caller checks it.
    ShopUI* OpenShop() {
        engine_ = std::make_unique<Engine>();
        InstallSceneFiles(engine_->world());
        EXPECT_TRUE(engine_->world().LoadSceneNow("ShopScene")) << Resources::LastError();
        Frames(2);
        return World::Current().FindComponent<ShopUI>();
    }
};

TEST_F(ShopLayout, EveryTextAndButtonIsWholeInTheSafeAreaAndTheLumberjackStandsClearOnEveryScreen) {
    ShopUI* shop = OpenShop();
    ASSERT_TRUE(shop);
    SceneObject* screen = &ui::Canvas::ScreenCanvas()->object();
    struct Case {
        const char* what;
        int w, h;
        ScreenInsets insets;
    } cases[] = {
        {"1080 x 1920", 1080, 1920, {}},
        {"a small phone (360 x 640 at 2)", 720, 1280, {}},
        {"a long phone (412 x 915 at 2.6)", 1071, 2379, {63, 0, 55, 0}},
        {"a phone, upright", 1170, 2532, {141, 0, 102, 0}},
        {"a phone, turned", 2532, 1170, {0, 141, 63, 141}},
        {"a short phone, turned (844 x 390 at 2)", 1688, 780, {0, 94, 42, 94}},
        {"a laptop's window", 1280, 720, {}},
    };
    // One shop lives through all the cases, so each size is a live resize of the same scene, and
    // the card chosen in one case is still chosen when the next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::Set(c.w, c.h);
        Screen::SetInsets(c.insets);
        Frames(1);  // the shop frames its preview for the screen
        // Runs after the new size, the insets and the frame, so the rectangles read below belong
        // to this case and not to the one before.
        ui::UiSystem::Current()->Layout();
        const Rect safe = ui::SafeArea(Screen::width(), Screen::height(), Screen::insets());

        int texts = 0;
        for (ui::Text* t : screen->GetComponentsInChildren<ui::Text>()) {
            if (t->text.empty()) continue;
            ++texts;
            const std::string name = t->object().name() + " \"" + t->text + "\"";
            // Laid out in the text's own rectangle: a text too wide for it wraps, and the second
            // entry in lineWidths gives it away even when the ink is still on screen.
            ui::TextLayout l = t->Layout(ui::UIRect::RectOf(t->object()), 1);
            EXPECT_EQ(l.lineWidths.size(), 1u) << name << " does not fit on its line";
            const Rect ink = InkOf(*t);
            EXPECT_TRUE(Inside(ink, safe)) << name << " at " << Describe(ink) << " is cut by the screen or its insets";
        }
        // At least 15 texts. Without a minimum, a shop that showed nothing would pass the loop
        // above.
        EXPECT_GE(texts, 2 * 5 + 3 + 2) << "every card's name and price, the tabs, the title and the money";

        std::vector<std::pair<std::string, Rect>> buttons;
        for (ui::Button* b : screen->GetComponentsInChildren<ui::Button>()) {
            const ui::UIRect* r = b->object().GetComponent<ui::UIRect>();
            // Stops the test here, since the next line reads through r.
            ASSERT_TRUE(r) << b->object().name();
            buttons.emplace_back(b->object().name(), r->worldRect());
        }
        EXPECT_GE(buttons.size(), 1u + 3 + 5 + 1) << "BACK, the tabs, the cards and the action";
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto& [name, rect] = buttons[i];
            EXPECT_TRUE(Inside(rect, safe)) << name << " at " << Describe(rect) << " is cut by the screen or its insets";
            // Looking only at earlier buttons compares each pair once and no button with itself;
            // ten buttons make 45 pairs.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(rect, buttons[j].second)) << name << " lies over " << buttons[j].first;
        }

        // The lumberjack on show, from his boots to his hat: on screen and under no button.
        SceneObject* preview = World::Current().Find("Preview");
        ASSERT_TRUE(preview && Camera::main());
        for (float up : {0.1f, 0.9f, 1.9f}) {
            // Three points up his middle stand for the whole figure, so his width is not checked.
            // Vec2(at) below drops the depth and keeps the pixel position.
            const Vec3 at = Camera::main()->WorldToScreenPoint(preview->position() + Vec3(0, up, 0));
            EXPECT_TRUE(Inside(Vec2(at), safe)) << up << " m up he is off the screen at " << at.x << ", " << at.y;
            for (const auto& [name, rect] : buttons)
                EXPECT_FALSE(Inside(Vec2(at), rect)) << up << " m up he is under " << name << " " << Describe(rect);
        }

        // A tap on a card chooses it, wherever the card now is.
        for (const char* id : {"hat.forest", "hat.straw"}) {
            SceneObject* card = screen->FindChild(std::string("Panel/Fit/Cards/") + id);
            ASSERT_TRUE(card) << id;
            // The rectangle is read afresh for each tap, because the card moves with the screen's
            // size. Tap runs one frame with the finger down and one after it lifts, so the choice
            // is made by the time it is checked. With two cards, at least one tap has to change
            // the choice, whatever was chosen before.
            Tap(card->GetComponent<ui::UIRect>()->worldRect().center());
            EXPECT_EQ(shop->chosen(), id);
        }
    }
    // Reached only when no ASSERT has ended the test early; PlayScreen::SetUp also clears the
    // insets and restores 1080 x 1920 for the next test built on it.
    Screen::SetInsets({});
}

}  // namespace
