// The interface's share of a frame with a play HUD on screen: a top bar with texts and icons, a
// progress bar, a tip, three buttons, a toast and twenty floating counts in world space. Measures
// the draw list the renderer asks for each frame and the over-the-interface query the joystick
// asks each frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Screen.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Builds a fixed HUD out of plain scene objects and times two calls of the UI system on it. Widget
// gives an object its rectangle, Label puts outlined text on such an object, and BuildHud combines
// them into one screen canvas and a row of world-space canvases. Each benchmark sets the screen
// size, creates the engine, builds the HUD and runs one frame before its loop starts. The objects
// go into the current world, so an Engine has to exist before BuildHud is called.
SceneObject* Widget(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
    SceneObject* o = NewObject(name, parent);
    UIRect* r = o->AddComponent<UIRect>();
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return o;
}

// The text also serves as the object's name. The box is 900 wide and one and a half times the font
// size high, so size 64 gives a height of 96.
Text* Label(SceneObject* parent, const std::string& text, Vec2 pos, float size) {
    Text* t = Widget(text, parent, pos, {900, size * 1.5f})->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->outlineColor = Color::Black();
    t->outlineWidth = 2;
    return t;
}

void BuildHud() {
    SceneObject* canvas = NewObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* bar = Widget("Top", canvas, {0, 850}, {1000, 140});
    auto* bg = bar->AddComponent<ui::Image>();
    bg->cornerRadius = 40;
    bg->color = Color(0, 0, 0, 0.4f);
    Label(bar, "Level 12", {-250, 0}, 64);
    Label(bar, "1.5K", {250, 0}, 64);
    Widget("Coin", bar, {100, 0}, {90, 90})->AddComponent<ui::Image>()->cornerRadius = 45;
    SceneObject* progress = Widget("Progress", canvas, {0, 700}, {700, 50});
    progress->AddComponent<ui::Image>()->cornerRadius = 25;
    auto* fill = Widget("Fill", progress, {0, 0}, {690, 40})->AddComponent<ui::Image>();
    fill->fillMethod = FillMethod::Horizontal;
    // Agrees with the label over the bar: 12 of 20 is 0.6.
    fill->SetFillAmount(0.6f);
    Label(progress, "12/20", {0, 0}, 36);
    Label(canvas, "Drag anywhere to walk, chop trees and build the ship.", {0, -300}, 52);
    for (int i = 0; i < 3; ++i) {
        // The centres fall at x = -300, 0 and 300; with a width of 260 that leaves gaps of 40.
        SceneObject* b = Widget("Button", canvas, {-300.0f + 300 * i, -700}, {260, 120});
        b->AddComponent<ui::Image>()->cornerRadius = 60;
        b->AddComponent<Button>();
        Label(b, "NEXT", {0, 0}, 48);
    }
    SceneObject* toast = Widget("Toast", canvas, {0, 0}, {800, 120});
    toast->AddComponent<CanvasGroup>()->alpha = 0.8f;
    toast->AddComponent<ui::Image>()->cornerRadius = 30;
    Label(toast, "This is a test toast!", {0, 0}, 44);
    for (int i = 0; i < 20; ++i) {
        // Created with false as the last argument and passed to Awaken only once its place, scale,
        // render mode and group are set, so the canvas is already in world space by then. The
        // label is added afterwards.
        SceneObject* n = World::Current().NewObject("NumCanvas", nullptr, false);
        n->SetPosition({i * 0.5f, 2, 0});
        // Brings UI units down to world size: the label's 900 by 90 box becomes 9 by 0.9.
        n->SetLocalScale(Vec3(0.01f));
        n->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
        n->AddComponent<CanvasGroup>();
        World::Current().Awaken(n);
        Label(n, "+3", {0, 0}, 60);
    }
}

void BM_HudDrawList(benchmark::State& state) {
    Screen::Set(1080, 1920);
    Engine engine;
    BuildHud();
    // Runs the new HUD's first frame outside the timed loop.
    engine.RunFrame(1.0f / 60);
    UiSystem* ui = UiSystem::Current();
    // One list is passed to every iteration, so storage it holds on to can be used again.
    UiDrawList list;
    for (auto _ : state) {
        ui->BuildDrawList(list, 1080, 1920);
        benchmark::DoNotOptimize(list.screen.data());
    }
    // The counters describe the list as the last iteration left it, one frame's worth. Screen
    // entries are batches themselves, while world entries hold theirs in a batch member.
    size_t vertices = 0;
    for (auto& b : list.screen) vertices += b.vertices.size();
    for (auto& b : list.world) vertices += b.batch.vertices.size();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["batches"] = static_cast<double>(list.screen.size() + list.world.size());
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

// Asks about one fixed point, with x in the middle of the 1080 width, so the time holds for that
// point and not for an average over the screen.
void BM_OverWidgetQuery(benchmark::State& state) {
    Screen::Set(1080, 1920);
    Engine engine;
    BuildHud();
    engine.RunFrame(1.0f / 60);
    UiSystem* ui = UiSystem::Current();
    for (auto _ : state) benchmark::DoNotOptimize(ui->IsOverWidget({540, 300}));
}
BENCHMARK(BM_OverWidgetQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
