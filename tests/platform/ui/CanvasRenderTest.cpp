// A small canvas drawn offscreen through the real renderer: text pixel for pixel from the glyph
// atlas, smooth rounded corners, a radial fill.
#include <gtest/gtest.h>

#include "OffscreenDisplay.h"

#include <cmath>
#include <memory>

#include "platform/core/Screen.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDisplay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

using namespace platform;
using namespace platform::ui;

namespace {

const Color kSky(0.2f, 0.3f, 0.4f, 1);
const Color kPanel(0.1f, 0.1f, 0.15f, 1);

class CanvasRenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;
    static inline std::unique_ptr<GlDisplay> display;
    static inline std::string openError;

    static void SetUpTestSuite() { OpenOffscreen(display, kW, kH, openError); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        ASSERT_TRUE(display) << "offscreen rendering is not available: " << openError;
        Screen::Set(kW, kH);
        SceneObject* cam = NewObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->clearColor = kSky;
        canvas = NewObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::Set(1080, 1920); }

    SceneObject* Widget(const char* name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = NewObject(name, parent ? parent : canvas);
        UIRect* r = o->AddComponent<UIRect>();
        r->sizeDelta = size;
        r->anchoredPosition = pos;
        r->Apply();
        return o;
    }
    platform::Image Capture() {
        engine.RunFrame(0.02f);
        platform::Image img;
        std::string err;
        EXPECT_TRUE(display->Capture(img, err)) << err;
        return img;
    }

    Engine engine;
    SceneObject* canvas = nullptr;
};

float Diff(Color a, Color b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}); }

}  // namespace

TEST_F(CanvasRenderTest, TextIsDrawnPixelForPixelFromItsGlyphs) {
    SceneObject* panel = Widget("Panel", {0, 0}, {1000, 300});
    panel->AddComponent<ui::Image>()->color = kPanel;
    Text* t = Widget("Level", {7.3f, 3.1f}, {1000, 300}, panel)->AddComponent<Text>();  // off the pixel grid on purpose
    t->text = "Level 12  +57  1.5K";
    t->fontSize = 60;
    platform::Image shot = Capture();

    // Where the draw list puts each glyph, and which atlas pixels it shows.
    UiDrawList list;
    UiSystem::Current()->BuildDrawList(list, kW, kH);
    ASSERT_EQ(list.screen.size(), 2u);
    const UiBatch& text = list.screen[1];
    ASSERT_TRUE(text.texture);
    const platform::Image& atlas = *text.texture;
    std::vector<int> cover(static_cast<size_t>(kW) * kH, 0);
    for (size_t q = 0; q < text.vertices.size(); q += 4)
        for (int y = static_cast<int>(text.vertices[q].pos.y); y < static_cast<int>(text.vertices[q + 3].pos.y); ++y)
            for (int x = static_cast<int>(text.vertices[q].pos.x); x < static_cast<int>(text.vertices[q + 1].pos.x); ++x)
                ++cover[static_cast<size_t>(y) * kW + x];

    int checked = 0, inked = 0;
    float worst = 0;
    for (size_t q = 0; q < text.vertices.size(); q += 4) {
        const UiVertex& bl = text.vertices[q];
        const UiVertex& tr = text.vertices[q + 2];
        const int x0 = static_cast<int>(bl.pos.x), y0 = static_cast<int>(bl.pos.y);
        const int w = static_cast<int>(tr.pos.x) - x0, h = static_cast<int>(tr.pos.y) - y0;
        const int ax = static_cast<int>(std::lround(bl.uv.x * atlas.width()));
        const int ayTop = static_cast<int>(std::lround(tr.uv.y * atlas.height()));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                if (cover[static_cast<size_t>(y0 + j) * kW + x0 + i] != 1) continue;  // kerned neighbours overlap
                // Screen row y0 + j (from the bottom) shows atlas row ayTop + h - 1 - j (from the top).
                float a = atlas.GetPixel(ax + i, atlas.height() - 1 - (ayTop + h - 1 - j)).a;
                Color want(kPanel.r + (1 - kPanel.r) * a, kPanel.g + (1 - kPanel.g) * a, kPanel.b + (1 - kPanel.b) * a);
                worst = std::max(worst, Diff(shot.GetPixel(x0 + i, y0 + j), want));
                ++checked;
                inked += a > 0.99f;
            }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(inked, 500);
    EXPECT_LT(worst, 4.0f / 255) << "text is resampled instead of drawn one atlas pixel per screen pixel";
}

TEST_F(CanvasRenderTest, RoundedCornersAndRadialFillsShowWhereExpected) {
    // At 540 x 960 one canvas unit is half a pixel: a 400 x 200 unit panel is 200 x 100 pixels.
    ui::Image* pill = Widget("Pill", {0, 400}, {400, 200})->AddComponent<ui::Image>();
    pill->color = Color(1, 0.5f, 0);
    pill->cornerRadius = 100;
    ui::Image* dial = Widget("Dial", {0, -300}, {200, 200})->AddComponent<ui::Image>();
    dial->color = Color(1, 0, 0);
    dial->cornerRadius = 100;
    dial->fillMethod = FillMethod::Radial360;
    dial->SetFillAmount(0.25f);
    platform::Image shot = Capture();

    const int cx = kW / 2;
    const int pillY = kH / 2 + 200;  // its centre row
    EXPECT_LT(Diff(shot.GetPixel(cx, pillY), Color(1, 0.5f, 0)), 2.0f / 255);
    EXPECT_LT(Diff(shot.GetPixel(cx - 97, pillY), Color(1, 0.5f, 0)), 2.0f / 255);  // the round end reaches out
    EXPECT_LT(Diff(shot.GetPixel(cx - 99, pillY + 48), kSky), 2.0f / 255);         // its corner is cut away
    // The edge is smooth: some pixel along the rim is partly covered.
    int partial = 0;
    for (int x = cx - 100; x < cx - 50; ++x) {
        Color c = shot.GetPixel(x, pillY + 45);
        partial += Diff(c, kSky) > 0.1f && Diff(c, Color(1, 0.5f, 0)) > 0.1f;
    }
    EXPECT_GT(partial, 0);

    const int dialY = kH / 2 - 150;
    EXPECT_LT(Diff(shot.GetPixel(cx + 20, dialY + 20), Color(1, 0, 0)), 2.0f / 255);  // top right: filled
    EXPECT_LT(Diff(shot.GetPixel(cx - 20, dialY + 20), kSky), 2.0f / 255);           // top left: not yet
    EXPECT_LT(Diff(shot.GetPixel(cx + 20, dialY - 20), kSky), 2.0f / 255);           // bottom right: not yet
    EXPECT_LT(Diff(shot.GetPixel(cx + 45, dialY + 45), kSky), 2.0f / 255);           // outside the disc
}
