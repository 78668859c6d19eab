// One frame of a level-sized scene drawn offscreen at the window size (540 x 960): sixty trees,
// the ground, a handful of props and a translucent crown, lit by the sun with its shadow map.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDisplay.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

using namespace platform;

namespace {

// Radius and height are for the round shapes and size for the plane and boxes; callers pass 0 or
// Vec3(1) for what a shape doesn't use.
void Shape(const char* shape, Vec3 pos, float radius, float height, Vec3 size, std::shared_ptr<Material> m) {
    SceneObject* o = NewObject(shape);
    o->SetPosition(pos);
    auto* f = o->AddComponent<MeshFilter>();
    f->shape = shape;
    f->radius = radius;
    f->height = height;
    f->size = size;
    f->segments = 8;
    o->AddComponent<MeshRenderer>()->sharedMaterial = std::move(m);
}

void BM_RenderFrame(benchmark::State& state) {
    AppOptions o;
    GlDisplay display;
    std::string err;
    // Without a display there is nothing to time, so the benchmark reports the error and returns
    // before building the scene.
    if (!display.Open(o, true, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // Declared after the display, so it is destroyed first, while the display still exists.
    Engine engine;
    SceneObject* cam = NewObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition({6.4f, 8.44f, -6.62f});
    cam->SetEulerAngles({48.064f, 0, 0});
    cam->AddComponent<Camera>()->fog = true;
    SceneObject* sun = NewObject("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    // Each material is one shared instance: bark serves all sixty trunks and the eight boxes.
    auto ground = std::make_shared<Material>("Ground", Color(0.55f, 0.8f, 0.35f, 1));
    auto bark = std::make_shared<Material>("Bark", Color(0.55f, 0.35f, 0.2f, 1));
    auto leaf = std::make_shared<Material>("Leaf", Color(0.2f, 0.65f, 0.3f, 1));
    auto glass = std::make_shared<Material>("Glass", Color(0.2f, 0.65f, 0.3f, 0.4f));
    glass->transparent = true;
    Shape("plane", {6, 0, 6}, 0, 0, {40, 1, 40}, ground);
    for (int i = 0; i < 60; ++i) {
        // Ten columns by six rows; i = 25 is column 5, row 2, so x = 7 and z = 2.8, the tree with
        // the glass crown.
        float x = -4.0f + (i % 10) * 2.2f, z = -2.0f + (i / 10) * 2.4f;
        Shape("cylinder", {x, 0.6f, z}, 0.22f, 1.2f, Vec3(1), bark);
        Shape("cone", {x, 2.0f, z}, 0.9f, 1.8f, Vec3(1), i == 25 ? glass : leaf);
    }
    for (int i = 0; i < 8; ++i) Shape("box", {2.0f + i, 0.25f, -1}, 0, 0, Vec3(0.5f), bark);
    // One engine frame runs before timing starts; the loop below repeats only the drawing of that
    // same state.
    engine.RunFrame(0.02f);

    for (auto _ : state) {
        display.Present();
        // Waits until the GL commands have completed, so the time covers the drawing and not just
        // its submission.
        glFinish();
    }
    // Set once after the loop as plain counters, so they are not divided by time or iterations.
    state.counters["drawn"] = display.renderer().stats().opaque + display.renderer().stats().transparent;
    state.counters["shadowCasters"] = display.renderer().stats().shadowCasters;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
