// The music on the real play screen: when it starts, what pauses it, what lowers it.
#include "PlayScreen.h"

#include <algorithm>

#include "platform/engine/Lifecycle.h"
#include "ui/AudioManager.h"
#include "ui/SettingsUI.h"

using namespace platform;

namespace {

class Music : public PlayScreen {
protected:
    void TearDown() override {
        lifecycle::SetForeground(true);
        AudioManager::instance.reset();
        PlayScreen::TearDown();
    }
    AudioManager& Audio() { return *AudioManager::instance; }
    bool Playing() { return AudioManager::instance && Audio().BgmPlaying(); }
    // How often the music has been started from its beginning.
    long Starts() {
        const auto& h = AudioSystem::Current()->service().history();
        return std::count_if(h.begin(), h.end(), [](const PlayedSound& p) { return p.clip == "Sounds/music"; });
    }
    bool SettingsOpen() {
        SettingsUI* s = GameManager::instance->settingsUI.get();
        return s && s->object().activeInHierarchy();
    }
    static constexpr Vec2 kGear{985, 1660}, kOk{540, 720}, kSoundSwitch{790, 1050};
};

TEST_F(Music, ItStartsWithPlayAndGoesOnWhereItWasAfterEveryPause) {
    Boot(1);
    EXPECT_FALSE(Playing()) << "no music before the first tap";
    StartLevel();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(Starts(), 1);
    EXPECT_TRUE(Audio().srcBgm->loop());

    // Behind the settings it is paused; closed, it goes on (not from the beginning).
    Tap(kGear);
    ASSERT_TRUE(SettingsOpen());
    Frames(2);
    EXPECT_FALSE(Playing());
    Tap(kOk);
    ASSERT_FALSE(SettingsOpen());
    Frames(2);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Starts(), 1);

    // The sound switch turned off: no music after the settings close, until it is on again.
    Tap(kGear);
    Tap(kSoundSwitch);
    EXPECT_EQ(Prefs::GetInt(G::AUDIO, 1), 0);
    Tap(kOk);
    Frames(5);
    EXPECT_FALSE(Playing());
    Tap(kGear);
    Tap(kSoundSwitch);
    Tap(kOk);
    Frames(2);
    EXPECT_TRUE(Playing());

    // Put away (minimised, hidden, in the background): silent at once, without waiting for a frame.
    lifecycle::SetForeground(false);
    EXPECT_FALSE(Playing());
    Frames(3);
    EXPECT_FALSE(Playing());
    lifecycle::SetForeground(true);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Starts(), 1);

    // The next level's scene keeps the same music going.
    GameManager::instance->ReloadLevel();
    Frames(3);
    EXPECT_TRUE(Playing());
    StartLevel();
    EXPECT_EQ(Starts(), 1);
}

TEST_F(Music, ItIsLoweredUnderTheLevelPassedJingle) {
    Boot(1);
    StartLevel();
    const float full = Audio().srcBgm->volume();
    ASSERT_GT(full, 0);
    Audio().Pass();
    Seconds(0.4f);
    EXPECT_NEAR(Audio().srcBgm->volume(), full * Audio().duckLevel, 1e-3f);
    EXPECT_TRUE(Playing());
    Seconds(static_cast<float>(Audio().pass->length()) + Audio().duckFade + 0.1f);
    EXPECT_NEAR(Audio().srcBgm->volume(), full, 1e-3f);
}

}  // namespace
