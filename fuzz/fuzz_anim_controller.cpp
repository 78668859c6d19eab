// Animation controllers (platform/anim): a text that loads must be playable, and one that does not
// must say why, naming the file. A loaded controller is played on a model that has every part its
// tracks name, with each of its triggers set in turn.
#include <string>
#include <string_view>

#include "Fuzz.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

// Makes the objects of a part path ("Body/ArmR") below `model`.
void MakePart(SceneObject* model, std::string_view path) {
    SceneObject* at = model;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        SceneObject* next = at->FindChild(name);
        if (!next) next = fuzz::World().world().NewObject(std::string(name), at);
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = fuzz::World();
    std::string error;
    auto controller = AnimatorController::Parse(fuzz::Text(data, size), "fuzz-input.json", error);
    if (!controller) {
        FUZZ_CHECK(error.find("fuzz-input.json") != std::string::npos, error);
        return 0;
    }
    FUZZ_CHECK(controller->prepared(), "a parsed controller was not prepared");

    SceneObject* model = engine.world().NewObject("Model");
    for (size_t i = 0; i < controller->channels.size() && i < 64; ++i) MakePart(model, controller->channels[i].part);
    auto* animator = model->AddComponent<Animator>();
    animator->controller = controller;
    engine.RunFrame(0.02f);
    for (size_t i = 0; i < controller->transitions.size() && i < 32; ++i) {
        if (!controller->transitions[i].trigger.empty()) animator->SetTrigger(controller->transitions[i].trigger);
        engine.RunFrame(0.05f);
    }
    engine.RunFrame(0.333f);
    engine.RunFrame(0.333f);
    fuzz::ClearWorld();
    return 0;
}
