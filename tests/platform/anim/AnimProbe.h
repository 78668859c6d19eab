// A small model for the animation tests: a behaviour whose declared methods the clips call as
// events, and a fixture that points the resources at tests/platform/anim/data.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"
#include "platform/scene/World.h"

// Records every event it receives with the frame it came in.
class AnimProbe : public platform::Behaviour {
public:
    struct Call {
        std::string method;
        int64_t frame;
    };
    std::vector<Call> calls;
    // Every probe's calls as "object:method", in the order they happened.
    static inline std::vector<std::string> journal;

#define ANIM_PROBE_METHOD(N) \
    void N() {               \
        Record(#N);          \
    }
    ANIM_PROBE_METHOD(Start)
    ANIM_PROBE_METHOD(Quarter)
    ANIM_PROBE_METHOD(Half)
    ANIM_PROBE_METHOD(ThreeQuarters)
    ANIM_PROBE_METHOD(End)
    ANIM_PROBE_METHOD(Tick)
    ANIM_PROBE_METHOD(Tock)
    ANIM_PROBE_METHOD(SlashStart)
    ANIM_PROBE_METHOD(Feeling)
    ANIM_PROBE_METHOD(SlashEnd)
    ANIM_PROBE_METHOD(PlayerDie)
    ANIM_PROBE_METHOD(RoarStart)
    ANIM_PROBE_METHOD(HitStart)
#undef ANIM_PROBE_METHOD
    // Switches the model's Animator off from inside an event.
    void SwitchOff() {
        Record("SwitchOff");
        object().GetComponent<platform::Animator>()->SetEnabled(false);
    }

    static void Declare(platform::Fields<AnimProbe>& f) {
        f.Method("Start", &AnimProbe::Start)
            .Method("Quarter", &AnimProbe::Quarter)
            .Method("Half", &AnimProbe::Half)
            .Method("ThreeQuarters", &AnimProbe::ThreeQuarters)
            .Method("End", &AnimProbe::End)
            .Method("Tick", &AnimProbe::Tick)
            .Method("Tock", &AnimProbe::Tock)
            .Method("SlashStart", &AnimProbe::SlashStart)
            .Method("Feeling", &AnimProbe::Feeling)
            .Method("SlashEnd", &AnimProbe::SlashEnd)
            .Method("PlayerDie", &AnimProbe::PlayerDie)
            .Method("RoarStart", &AnimProbe::RoarStart)
            .Method("HitStart", &AnimProbe::HitStart)
            .Method("SwitchOff", &AnimProbe::SwitchOff);
    }

    int Count(const std::string& m) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == m; }));
    }
    std::vector<int64_t> Frames(const std::string& m) const {
        std::vector<int64_t> out;
        for (const Call& c : calls)
            if (c.method == m) out.push_back(c.frame);
        return out;
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.method);
        return out;
    }

private:
    void Record(const char* m) {
        calls.push_back(Call{m, platform::Time::frameCount()});
        journal.push_back(object().name() + ":" + m);
    }
};

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = platform::Resources::Root();
        platform::Resources::SetRoot(AXE_TEST_DIR "/platform/anim/data");
        AnimProbe::journal.clear();
    }
    void TearDown() override { platform::Resources::SetRoot(oldRoot_); }

    // A model "name" with the parts Body and Body/ArmL, an Animator playing `controller` and a probe.
    // The Animator is added before the probe: binding waits for the first step, so it still counts.
    platform::SceneObject* Model(const std::string& controller, const std::string& name = "Model") {
        platform::SceneObject* root = platform::NewObject(name);
        platform::SceneObject* body = platform::NewObject("Body", root);
        platform::NewObject("ArmL", body);
        auto* anim = root->AddComponent<platform::Animator>();
        anim->controller = platform::Resources::Load<platform::AnimatorController>(controller);
        root->AddComponent<AnimProbe>();
        return root;
    }
    static platform::Animator& AnimOf(platform::SceneObject* o) {
        return *o->GetComponent<platform::Animator>();
    }
    static AnimProbe& ProbeOf(platform::SceneObject* o) { return *o->GetComponent<AnimProbe>(); }

    platform::Engine engine;

private:
    std::filesystem::path oldRoot_;
};
