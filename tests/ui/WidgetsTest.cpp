#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/NumberText.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "ui/PlayUI.h"
#include "ui/ProgressControl.h"
#include "ui/Toast.h"
#include "ui/ToastManager.h"

using namespace platform;

namespace {

TEST(Hud, MoneyAndLevelTexts) {
    Engine engine;
    G::dc() = DataCenter{};
    // The money reaches the HUD through the shared G::dc(), whereas the level is passed to
    // UpdateUI. 1500 is shown shortened as 1.5K.
    G::dc().AddMoney(1500);
    SceneObject* o = NewObject("HUD");
    auto* hud = o->AddComponent<PlayUI>();
    hud->coinText = NewObject("c", o)->AddComponent<ui::Text>();
    hud->levelText = NewObject("l", o)->AddComponent<ui::Text>();
    hud->UpdateUI(12);
    EXPECT_EQ(hud->coinText->text, "1.5K");
    EXPECT_EQ(hud->levelText->text, "Level 12");
    G::dc() = DataCenter{};
}

TEST(Progress, FillRisesLinearlyAndTheTextChangesAtTheEnd) {
    Engine engine;
    SceneObject* o = NewObject("Bar");
    auto* bar = o->AddComponent<ProgressControl>();
    EXPECT_FALSE(o->activeSelf());  // hidden on create
    bar->Show();
    bar->progressImg = NewObject("img", o)->AddComponent<ui::Image>();
    bar->progressText = NewObject("txt", o)->AddComponent<ui::Text>();
    bar->InitProgress(10);
    EXPECT_EQ(bar->progressText->text, "0/10");
    bar->progressImg->SetFillAmount(0.2f);
    bar->UpdateProgress(5);
    engine.RunFrames(5, 0.03f);  // 0.15 s of 0.3
    // Halfway through, the fill has covered half of the way from 0.2 to 0.5, which is 0.35. One
    // 0.03 s frame moves it by 0.03, so the tolerance allows one frame of drift.
    EXPECT_NEAR(bar->progressImg->fillAmount(), 0.2f + 0.5f * 0.3f, 0.03f);
    EXPECT_EQ(bar->progressText->text, "0/10");
    engine.RunFrames(7, 0.03f);  // the step after the last one sets the value exactly
    EXPECT_FLOAT_EQ(bar->progressImg->fillAmount(), 0.5f);
    EXPECT_EQ(bar->progressText->text, "5/10");
}

TEST(FloatingNumber, RisesFadesAndHides) {
    Engine engine;
    SceneObject* o = NewObject("Num");
    o->AddComponent<ui::CanvasGroup>();
    auto* n = o->AddComponent<NumberText>();
    n->numtext = o->AddComponent<ui::Text>();
    engine.RunFrame(0.05f);  // first frame: its height and rise are taken
    n->SetText("+3");
    n->Fly();
    float lastAlpha = 1;
    int frames = 0;
    // The frame limit ends the loop if the number never hides, so a failure shows up in the checks
    // below instead of as a hang.
    while (o->activeSelf() && frames < 100) {
        lastAlpha = n->canvas->alpha;
        engine.RunFrame(0.05f);
        ++frames;
    }
    EXPECT_EQ(n->numtext->text, "+3");
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(frames, 12);  // the first step runs inside Fly(); 0.6 s at 0.05 s a frame
    // The alpha is read before each frame, so this is its value just ahead of the frame that hid
    // the object: about two thirds, not zero.
    EXPECT_NEAR(lastAlpha, 2.0f / 3.0f, 0.02f);
    EXPECT_NEAR(o->localPosition().y, 1, 1e-4f);
}

TEST(FloatingNumber, RisesFromWhereItIsMadeEvenUpAHill) {
    Engine engine;
    // The lumberjack's anchor for his counts, 3 m up on a hill; a count made there and flown at once.
    SceneObject* anchor = NewObject("Numbers");
    anchor->SetPosition({5, 3, 2});
    SceneObject* o = NewObject("Num", anchor);
    o->SetLocalPosition({0, 0.5f, 0});
    o->AddComponent<ui::CanvasGroup>();
    auto* n = o->AddComponent<NumberText>();
    n->numtext = o->AddComponent<ui::Text>();
    n->Fly();
    float lowest = o->position().y, highest = lowest;
    for (int i = 0; i < 11; ++i) {
        engine.RunFrame(0.05f);
        lowest = std::min(lowest, o->position().y);
        highest = std::max(highest, o->position().y);
    }
    EXPECT_NEAR(lowest, 3.5f, 0.1f);
    EXPECT_NEAR(highest, 4.5f, 0.1f);  // one metre up from where it was made, not from the hill's height again
}

TEST(Toasts, FadeInHoldFadeOutAndHide) {
    Engine engine;
    // A level's world-space label, also called "Canvas" and with a "Toast" of its own, comes first.
    SceneObject* label = NewObject("Canvas");
    label->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
    SceneObject* decoy = NewObject("Toast", label);
    decoy->AddComponent<Toast>();
    decoy->SetActive(false);
    SceneObject* canvas = NewObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    SceneObject* t = NewObject("Toast", canvas);
    NewObject("Other", canvas);
    auto* toast = t->AddComponent<Toast>();
    toast->cg = t->AddComponent<ui::CanvasGroup>();
    toast->toastText = t->AddComponent<ui::Text>();
    t->SetActive(false);
    ToastManager::Show("This is a test toast!", 1);
    EXPECT_TRUE(t->activeSelf());
    EXPECT_FALSE(decoy->activeSelf());
    EXPECT_EQ(t->siblingIndex(), 1);  // drawn above its siblings
    EXPECT_EQ(toast->toastText->text, "This is a test toast!");
    int frames = 0;
    while (t->activeSelf() && frames < 200) {
        engine.RunFrame(0.02f);
        ++frames;
    }
    // 0.2 s in, 1 s held, 0.2 s out; each stage waits a frame at its end.
    EXPECT_NEAR(frames * 0.02f, 1.4f, 0.1f);
    ToastManager::canvas.reset();
    ToastManager::curToast.reset();
}

}  // namespace
