// A small scene drawn offscreen: one shared EGL display for the whole test program, a fresh engine
// (and world) for each test, and helpers to place a camera, the sun and shapes.
#pragma once

#include <gtest/gtest.h>

#include "OffscreenDisplay.h"

#include <memory>
#include <string>

#include "platform/core/Image.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDisplay.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace rendertest {

using namespace platform;

// Helpers that build a scene one object at a time and read back what a frame shows. The Add
// functions create objects and set the fixture's camera and sun pointers, Draw runs one engine
// frame and captures the display, and At turns a world point into a pixel of that picture. Objects
// must therefore be added or changed before Draw, and a picture already taken does not follow
// later changes.
inline std::shared_ptr<Material> Mat(Color c, bool lit = true, bool transparent = false) {
    auto m = std::make_shared<Material>("test", c);
    m->lit = lit;
    m->transparent = transparent;
    return m;
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 160;
    static constexpr int kH = 240;
    // Static, so it outlives the single test, while the engine below is a plain member and is made
    // anew each time.
    static inline std::unique_ptr<GlDisplay> display;
    static inline std::string openError;

    static void SetUpTestSuite() { OpenOffscreen(display, kW, kH, openError); }

    // A fatal failure here makes gtest skip the test body, so Draw is not reached with a null
    // display.
    void SetUp() override { ASSERT_TRUE(display) << "offscreen rendering is not available: " << openError; }

    SceneObject* AddCamera(Vec3 pos, Vec3 euler, Color clear = Color(0.2f, 0.4f, 0.8f, 1)) {
        SceneObject* o = NewObject("Main Camera");
        o->SetTag("MainCamera");
        o->SetPosition(pos);
        o->SetEulerAngles(euler);
        camera = o->AddComponent<Camera>();
        camera->clearColor = clear;
        return o;
    }

    SceneObject* AddSun(Vec3 euler, bool shadows = true) {
        SceneObject* o = NewObject("Sun");
        o->SetEulerAngles(euler);
        sun = o->AddComponent<Light>();
        sun->color = Color::White();
        sun->intensity = 1;
        sun->ambientColor = Color(0.3f, 0.3f, 0.3f, 1);
        sun->shadows = shadows;
        sun->shadowStrength = 1;
        return o;
    }

    SceneObject* AddShape(const std::string& name, const std::string& shape, Vec3 pos, Vec3 size,
                          std::shared_ptr<Material> material) {
        SceneObject* o = NewObject(name);
        o->SetPosition(pos);
        auto* f = o->AddComponent<MeshFilter>();
        f->shape = shape;
        f->size = size;
        auto* r = o->AddComponent<MeshRenderer>();
        r->sharedMaterial = std::move(material);
        return o;
    }

    // A failed capture is only an EXPECT, so the test goes on with whatever the image then holds.
    Image Draw() {
        engine.RunFrame(0.02f);
        Image img;
        std::string err;
        EXPECT_TRUE(display->Capture(img, err)) << err;
        return img;
    }

    // The pixel where a world point shows.
    static Color At(const Image& img, Camera* cam, Vec3 world) {
        Vec3 s = cam->WorldToScreenPoint(world, img.width(), img.height());
        // Truncates to whole pixels and ignores depth: the colour belongs to whatever covers that
        // point, and a point outside the view is not caught here.
        return img.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // The weights add up to 1, so a grey of 0.3 has a luma of 0.3.
    static float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    Engine engine;
    Camera* camera = nullptr;
    Light* sun = nullptr;
};

// Alpha is not compared.
inline void ExpectColor(Color got, Color want, float tol, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace rendertest
