/*
 * Tests vibration, sound effects and the settings screen against the switches stored under
 * G::HAPTICS and G::AUDIO. The tests call the feedback code and then look at what came out at the
 * far end: the requests kept by HostView, the history of the audio service, or the state of the
 * Switch components. The store, the view and AudioManager::instance are reached through statics,
 * so the tests reset what they rely on. Sounds and component start-up are checked only after a
 * RunFrame.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/HostView.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/Resources.h"
#include "state/G.h"
#include "ui/AudioManager.h"
#include "ui/Haptics.h"
#include "ui/SettingsUI.h"
#include "ui/Switch.h"

using namespace platform;

namespace {

// Each level begins at its lower bound: 0.32 is still Light, 0.33 already Medium, 0.66 already
// Heavy. Input outside 0 to 1 gets a level too: 7 gives Heavy, -0.5 the same Medium as 0.5, and
// NaN gives Light.
TEST(HapticsLevels, IntensityToLevel) {
    struct Case {
        float in;
        HapticIntensity level;
    } cases[] = {{0.32f, HapticIntensity::Light},  {0.33f, HapticIntensity::Medium}, {0.5f, HapticIntensity::Medium},
                 {0.66f, HapticIntensity::Heavy},  {1.0f, HapticIntensity::Heavy},   {-0.5f, HapticIntensity::Medium},
                 {0.0f, HapticIntensity::Light},   {7.0f, HapticIntensity::Heavy},   {NAN, HapticIntensity::Light}};
    for (auto& c : cases) EXPECT_EQ(Haptics::LevelOf(c.in), c.level) << c.in;
}

TEST(HapticsSwitch, OffMeansNoCallAndOnMapsToTheViewsConstants) {
    Engine engine;
    Prefs::Reset();
    HostView::Current().ClearRequests();
    Prefs::SetInt(G::HAPTICS, 0);
    Haptics::Feedback(1.0f);
    EXPECT_TRUE(HostView::Current().requests().empty());
    Prefs::SetInt(G::HAPTICS, 1);
    Haptics::Feedback(0.1f);
    Haptics::Feedback(0.5f);
    Haptics::Feedback(HapticIntensity::Heavy);
    // ASSERT rather than EXPECT, because with fewer than three requests the indexing below would
    // run past the end.
    ASSERT_EQ(HostView::Current().requests().size(), 3u);
    EXPECT_EQ(HostView::Current().requests()[0].constant, HapticFeedbackConstants::LONG_PRESS);
    EXPECT_EQ(HostView::Current().requests()[1].constant, HapticFeedbackConstants::VIRTUAL_KEY);
    EXPECT_EQ(HostView::Current().requests()[2].constant, HapticFeedbackConstants::KEYBOARD_TAP);
    Prefs::Reset();
}

struct AudioFixture : ::testing::Test {
    void SetUp() override {
        Prefs::Reset();
        AudioSystem::SetOutput(AudioOutput::Silent);
        SceneObject* o = NewObject("AudioManager");
        o->AddComponent<AudioSource>();
        o->AddComponent<AudioSource>();
        auto m = std::make_unique<AudioManager>();
        m->tap = Resources::Load<AudioClip>("Sounds/tap");
        m->pass = Resources::Load<AudioClip>("Sounds/pass");
        for (const char* n : {"Sounds/lumber1", "Sounds/lumber2", "Sounds/lumber3"}) m->lumber.push_back(Resources::Load<AudioClip>(n));
        manager = static_cast<AudioManager*>(o->Attach(std::move(m)));
        // One frame lets the manager start with its clips and both sources in place. The history
        // is cleared after it, so Played() lists only what the test itself triggers.
        engine.RunFrame(0.02f);
        AudioSystem::Current()->service().ClearHistory();
    }
    void TearDown() override {
        Prefs::Reset();
        // Dropped while the engine still exists: the fixture's members are destroyed only after
        // TearDown.
        AudioManager::instance.reset();
    }
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (auto& p : AudioSystem::Current()->service().history()) out.push_back(p.clip);
        return out;
    }
    Engine engine;
    AudioManager* manager = nullptr;
};

TEST_F(AudioFixture, EffectsOverlapHonourTheSwitchAndSurviveSceneLoads) {
    ASSERT_EQ(AudioManager::instance.get(), manager);
    manager->Tap();
    manager->Pass();
    engine.RunFrame(0.02f);
    // Both effects were asked for before the same frame and both are in the history, in call
    // order, so the second does not replace the first.
    EXPECT_EQ(Played(), (std::vector<std::string>{"Sounds/tap", "Sounds/pass"}));
    Prefs::SetInt(G::AUDIO, 0);
    manager->Tap();
    engine.RunFrame(0.02f);
    EXPECT_EQ(Played().size(), 2u);
    Prefs::SetInt(G::AUDIO, 1);

    // A copy in the next scene removes itself; the first one stays.
    engine.world().RegisterSceneBuilder("Next", [](World& w) {
        SceneObject* o = w.NewObject("AudioManager");
        o->AddComponent<AudioSource>();
        o->AddComponent<AudioSource>();
        o->AddComponent<AudioManager>();
    });
    engine.world().LoadScene("Next");
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(AudioManager::instance.get(), manager);
    // No roots means the copy's whole object is gone, not just its component. The first manager is
    // not counted here either, so it lives outside the active scene.
    EXPECT_EQ(engine.world().activeScene().roots().size(), 0u);
}

TEST_F(AudioFixture, LumberPicksEveryClipOfTheList) {
    // Even picks would give each of the three clips about 20 of the 60 calls; asking for more than
    // 5 allows an uneven run but still catches a clip that is left out.
    for (int i = 0; i < 60; ++i) manager->Lumber();
    engine.RunFrame(0.02f);
    auto played = Played();
    for (const char* n : {"Sounds/lumber1", "Sounds/lumber2", "Sounds/lumber3"})
        EXPECT_GT(std::count(played.begin(), played.end(), n), 5) << n;
}

TEST(Settings, FirstFrameBringsTheSwitchesInLineWithTheStore) {
    Engine engine;
    Prefs::Reset();
    // Only the sound gets a value. Haptics has no entry after Reset and is expected on below, so a
    // missing value counts as on.
    Prefs::SetInt(G::AUDIO, 0);
    SceneObject* s = NewObject("Settings");
    auto* audio = NewObject("A", s)->AddComponent<Switch>();
    auto* haptics = NewObject("H", s)->AddComponent<Switch>();
    auto settings = std::make_unique<SettingsUI>();
    settings->audioSwitch = audio;
    settings->hapticsSwitch = haptics;
    auto* ui = static_cast<SettingsUI*>(s->Attach(std::move(settings)));
    engine.RunFrame(0.02f);
    EXPECT_FALSE(ui->audioOn);
    EXPECT_FALSE(audio->IsOn);
    EXPECT_TRUE(ui->hapticsOn);
    EXPECT_TRUE(haptics->IsOn);
    ui->ToggleAudio();
    // A separate step from ToggleAudio: if that call had flipped the switch as well, this one
    // would put IsOn back to false.
    audio->Toggle();
    EXPECT_EQ(Prefs::GetInt(G::AUDIO), 1);
    EXPECT_TRUE(audio->IsOn);
    ui->ToggleHaptics();
    EXPECT_EQ(Prefs::GetInt(G::HAPTICS), 0);
    ui->Hide();
    EXPECT_FALSE(s->activeSelf());
    ui->Show();
    EXPECT_TRUE(s->activeSelf());
    Prefs::Reset();
}

}  // namespace
