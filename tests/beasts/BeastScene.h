// A small level made in code for the beasts' and traps' tests: flat walkable ground, the main
// camera, a game controller that only holds the phase, the audio manager, the lumberjack of the
// game's own template, and functions that place beasts (from the game's beast template, through a
// BeastSpawner and its birth points) and traps (the game's trap template under a TrapSpawner).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "beasts/BeastAnimationEvent.h"
#include "beasts/BeastAtkArea.h"
#include "beasts/BeastBase.h"
#include "beasts/BeastSpawner.h"
#include "beasts/BirthPoint.h"
#include "beasts/ExclamationMark.h"
#include "beasts/FieldOfView.h"
#include "beasts/Patrol.h"
#include "beasts/TrapNet.h"
#include "beasts/TrapSpawner.h"
#include "flow/GameManager.h"
#include "flow/LevelCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMarkers.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "player/PlayerControl.h"
#include "ui/AudioManager.h"

namespace beasts {

using namespace platform;

class BeastScene : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* ground = NewObject("Ground");
        ground->SetLayer(Layers::NameToLayer("Ground"));
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        ground->AddComponent<NavWalkable>();

        SceneObject* cam = NewObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->SetPosition(LevelCamera::kPlayCameraPosition);
        cam->SetEulerAngles(LevelCamera::kPlayCameraEuler);

        // The controller's own first frame (level load, input) is not part of these tests: it only
        // holds the phase.
        gm = NewObject("GameManager")->AddComponent<GameManager>();
        gm->SetEnabled(false);

        SceneObject* sound = NewObject("AudioManager");
        sound->AddComponent<AudioSource>();
        sound->AddComponent<AudioSource>();
        audio = sound->AddComponent<AudioManager>();
        audio->bear = Resources::Load<AudioClip>("Sounds/bear");
        audio->inTrap = Resources::Load<AudioClip>("Sounds/inTrap");
        audio->button = Resources::Load<AudioClip>("Sounds/button");

        auto lumberjack = Resources::Load<Template>("Player/Lumberjack");
        ASSERT_TRUE(lumberjack) << Resources::LastError();
        SceneObject* p = lumberjack->Instantiate(nullptr);
        ASSERT_TRUE(p);
        p->SetPosition({20, 0, 20});  // out of the way until a test places him
        player = p->GetComponent<PlayerControl>();
        engine.RunFrame(0.02f);
        gm->gp = GamePhase::Play;
    }
    void TearDown() override { Resources::ClearCache(); }

    // A birth point at `at` (world) with waypoints at the given world positions.
    SceneObject* Birth(const std::string& name, Vec3 at, std::vector<Vec3> waypoints = {}) {
        SceneObject* b = NewObject(name);
        b->SetPosition(at);
        for (size_t i = 0; i < waypoints.size(); ++i) NewObject("W" + std::to_string(i + 1), b)->SetPosition(waypoints[i]);
        b->AddComponent<BirthPoint>();
        return b;
    }
    // A spawner making `count` beasts from the game's template on these birth points, on its next
    // first frame.
    BeastSpawner* Spawner(std::vector<SceneObject*> points, int count) {
        auto* s = NewObject("Beasts")->AddComponent<BeastSpawner>();
        for (SceneObject* p : points) s->birthPointList.emplace_back(p);
        s->startBeast = count;
        return s;
    }
    // One beast on one birth point, made by a spawner; after the first frame.
    BeastBase* Beast(Vec3 at, std::vector<Vec3> waypoints = {}) {
        SceneObject* b = Birth("Birth" + std::to_string(++births_), at, std::move(waypoints));
        BeastSpawner* s = Spawner({b}, 1);
        engine.RunFrame(0.02f);
        BeastBase* beast = s->object().GetComponentInChildren<BeastBase>();
        EXPECT_TRUE(beast);
        return beast;
    }
    // A trap spawner with points at these positions and one trap of the game's template.
    TrapNet* Trap(std::vector<Vec3> points) {
        SceneObject* s = NewObject("Traps");
        auto* spawner = s->AddComponent<TrapSpawner>();
        for (size_t i = 0; i < points.size(); ++i) {
            SceneObject* p = NewObject("Point" + std::to_string(i + 1), s);
            p->SetPosition(points[i]);
            spawner->trapBirthPoint.emplace_back(p);
        }
        SceneObject* t = Resources::Load<Template>("Items/TrapNet")->Instantiate(s);
        EXPECT_TRUE(t);
        return t ? t->GetComponent<TrapNet>() : nullptr;
    }

    void Place(Vec3 at) { player->object().SetPosition(at); }
    // Runs frames of `dt` until `done` holds (true) or `seconds` have passed (false).
    bool RunUntil(const std::function<bool()>& done, float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds; t += dt) {
            if (done()) return true;
            engine.RunFrame(dt);
        }
        return done();
    }
    void Run(float seconds, float dt = 0.02f) {
        for (float t = 0; t + dt / 2 < seconds; t += dt) engine.RunFrame(dt);
    }

    static float Speed(BeastBase* b) { return b->agent->maxSpeed; }
    static SceneObject* Target(BeastBase* b) { return b->agentTarget->target.get(); }

    Engine engine;
    GameManager* gm = nullptr;
    AudioManager* audio = nullptr;
    PlayerControl* player = nullptr;

private:
    int births_ = 0;
};

}  // namespace beasts
