// The engine system that drives the animators: in step 5 of every frame (after the tweens) it
// advances each enabled Animator by the frame's delta, in the order the Animators were created,
// and writes its pose into the parts right after.
#pragma once

#include <vector>

#include "platform/engine/Engine.h"

namespace platform {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;

    // The system of the current engine, or nullptr when no engine exists.
    static AnimationSystem* Current();

    // Animators join when they are created and leave when they are removed.
    void Add(Animator* animator);
    void Remove(Animator* animator);
    size_t animatorCount() const { return animators_.size(); }

    void Animate(float dt) override;

private:
    std::vector<Animator*> animators_;  // ascending creation serial
    std::vector<Ref<Animator>> snapshot_;  // kept for its storage
};

}  // namespace platform
