// The window path: an SDL2 window with an OpenGL ES context, run on SDL's offscreen video driver so
// that it needs no X server. Its events reach the input service and its drawable is the screen.
#include "RenderFixture.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"

namespace rendertest {
namespace {

class WindowTest : public ::testing::Test {
protected:
    // One window for the whole program, never closed: Mesa's software driver keeps allocations past
    // a closed context that the address sanitiser would report as leaks of ours.
    static inline GlDisplay* shared = nullptr;
    static inline std::string openError;
    static void SetUpTestSuite() {
        if (shared) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppOptions o;
        o.width = 270;
        o.height = 480;
        shared = new GlDisplay();
        if (!shared->Open(o, false, openError)) {
            delete shared;
            shared = nullptr;
        }
    }
    void SetUp() override {
        ASSERT_TRUE(shared) << openError;
        ASSERT_FALSE(shared->offscreen());
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }
    GlDisplay& window = *shared;
};

TEST_F(WindowTest, OpensPortraitAndTheScreenIsItsDrawable) {
    EXPECT_LT(window.width(), window.height());
    EXPECT_EQ(Screen::width(), window.width());
    EXPECT_EQ(Screen::height(), window.height());
}

TEST_F(WindowTest, TheWindowsContextDrawsTheSceneAndPresents) {
    Engine engine;
    SceneObject* cam = NewObject("cam");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 0, -3});
    cam->AddComponent<Camera>();
    SceneObject* box = NewObject("box");
    box->AddComponent<MeshFilter>()->shape = "box";
    box->AddComponent<MeshRenderer>()->sharedMaterial = Mat(Color(1, 0, 0, 1), false);
    engine.RunFrame(0.02f);
    ASSERT_TRUE(window.Pump());
    window.Present();
    EXPECT_EQ(window.renderer().stats().opaque, 1);
    // A screenshot taken from a window draws with the window's own context.
    Image img;
    std::string err;
    ASSERT_TRUE(window.Capture(img, err)) << err;
    EXPECT_EQ(img.width(), window.width());
    EXPECT_GT(img.GetPixel(img.width() / 2, img.height() / 2).r, 0.9f);
}

TEST_F(WindowTest, MouseEventsReachTheInputInScreenPixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = 10;
    e.button.y = 20;
    SDL_PushEvent(&e);
    ASSERT_TRUE(window.Pump());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_GT(window.windowHeight(), 0);
    float scale = static_cast<float>(window.height()) / window.windowHeight();
    EXPECT_NEAR(Input::mousePosition().x, 10 * scale, 1e-3f);
    EXPECT_NEAR(Input::mousePosition().y, window.height() - 20 * scale, 1e-3f);
}

TEST_F(WindowTest, ClosingTheWindowEndsThePump) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window.Pump());
}

}  // namespace
}  // namespace rendertest
