// A small interface scene for the tests: an engine, a screen canvas, and functions that add widgets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Screen.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace uitest {

using namespace platform;
using namespace platform::ui;

// Googletest builds a new fixture for each test, so each one gets its own engine. The screen size
// and the input state are static and outlive it, which is why they are reset on both sides of a
// test.
class UiScene : public ::testing::Test {
protected:
    void SetUp() override {
        // At this size one canvas unit is one pixel, which Px() and the expected rectangles rely
        // on.
        Screen::Set(1080, 1920);
        Input::Reset();
        canvasObject = NewObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        ui = UiSystem::Current();
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        Input::Reset();
        Screen::Set(1080, 1920);
        Screen::SetInsets({});
    }

    // A fixed-size widget centred on `center` (canvas units from the parent's centre).
    UIRect* Widget(const std::string& name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
        // Parent defaults to the screen canvas; Apply() below runs after size and position are
        // set, so it works from both.
        SceneObject* o = NewObject(name, parent ? parent : canvasObject);
        UIRect* r = o->AddComponent<UIRect>();
        r->sizeDelta = size;
        r->anchoredPosition = center;
        r->Apply();
        return r;
    }
    Button* AddButton(const std::string& name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
        UIRect* r = Widget(name, center, size, parent);
        r->object().AddComponent<ui::Image>();
        return r->object().AddComponent<Button>();
    }
    // Screen pixel of a canvas point at the reference resolution (1080 x 1920, centre origin).
    static Vec2 Px(Vec2 canvasPoint) { return canvasPoint + Vec2(540, 960); }

    // Press and release get a frame each, so the engine sees them apart. A tap in place runs two
    // frames (0.04 s); one that ends elsewhere runs a third for the move.
    void Tap(Vec2 down, Vec2 up, int finger = 0) {
        Input::FeedFingerDown(finger, down);
        engine.RunFrame(0.02f);
        if (up != down) {
            Input::FeedFingerMove(finger, up);
            engine.RunFrame(0.02f);
        }
        Input::FeedFingerUp(finger, up);
        engine.RunFrame(0.02f);
    }
    // Unlike Tap(), this runs three frames even when the pointer stays put. The move comes before
    // the button so the pointer is already at `down` when the press arrives.
    void Click(Vec2 down, Vec2 up) {
        Input::FeedMouseMove(down);
        Input::FeedMouseButton(0, true, down);
        engine.RunFrame(0.02f);
        Input::FeedMouseMove(up);
        engine.RunFrame(0.02f);
        Input::FeedMouseButton(0, false, up);
        engine.RunFrame(0.02f);
    }

    // Constructed with the fixture, so it exists before SetUp() makes objects and asks for
    // UiSystem::Current(). The pointers below are plain views that the fixture does not free.
    Engine engine;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace uitest
