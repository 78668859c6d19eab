// The game's own play scene, booted in the test's process on the headless 1080 x 1920 screen, for
// tests of what the player sees: the level is loaded from the game's data and driven by touches.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "flow/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Screen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/data/SceneFile.h"
#include "platform/scene/Resources.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"

class PlayScreen : public ::testing::Test {
protected:
    static constexpr float kFrame = 1 / 60.0f;

    void SetUp() override {
        static int n = 0;
        dir_ = std::filesystem::temp_directory_path() / ("axeoar-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        platform::AppOptions o;
        o.dataDir = dir_.string();
        platform::SetCurrentAppOptions(o);
        platform::Screen::Set(1080, 1920);
        platform::Screen::SetInsets({});
        platform::Prefs::Reset();
        platform::Analytics::ResetForTests();
        platform::AudioSystem::SetOutput(platform::AudioOutput::Silent);
        ObjectPoolManager::instance().Destroy();
        G::dc() = DataCenter{};
        platform::Input::Reset();
    }
    void TearDown() override {
        engine_.reset();
        platform::Input::Reset();
        platform::Resources::ClearCache();
        platform::Prefs::Reset();
        platform::SetCurrentAppOptions(platform::AppOptions{});
        std::filesystem::remove_all(dir_);
    }

    // Boots into the play scene on `level` (the level screen waits for its start tap).
    platform::Engine& Boot(int level = 1) {
        platform::Prefs::SetInt(G::LEVEL, level);
        engine_.reset();  // one engine at a time
        engine_ = std::make_unique<platform::Engine>();
        platform::InstallSceneFiles(engine_->world());
        EXPECT_TRUE(engine_->world().LoadSceneNow("BootScene")) << platform::Resources::LastError();
        for (int i = 0; i < 10 && engine_->world().activeSceneName() != "PlayScene"; ++i) Frames(1);
        Frames(2);
        EXPECT_TRUE(GameManager::instance) << "the play scene did not load";
        return *engine_;
    }
    // Taps the start control and waits until the camera has swung into place.
    void StartLevel() {
        Tap({540, 700});
        Seconds(0.8f);
        ASSERT_TRUE(GameManager::instance);
        EXPECT_EQ(GameManager::instance->gp, GamePhase::Start);
    }
    void Tap(platform::Vec2 p, int finger = 9) {
        platform::Input::FeedFingerDown(finger, p);
        Frames(1);
        platform::Input::FeedFingerUp(finger, p);
        Frames(1);
    }
    void Frames(int n) { engine_->RunFrames(n, kFrame); }
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    std::unique_ptr<platform::Engine> engine_;
    std::filesystem::path dir_;
};
