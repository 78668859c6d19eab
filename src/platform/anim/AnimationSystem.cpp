#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"

namespace platform {

AnimationSystem::AnimationSystem(Engine&) {}

AnimationSystem::~AnimationSystem() {
    for (Animator* a : animators_) a->DetachFromSystem(this);
}

AnimationSystem* AnimationSystem::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::Add(Animator* animator) {
    auto at =
        std::upper_bound(animators_.begin(), animators_.end(), animator,
                         [](const Animator* a, const Animator* b) { return a->serial() < b->serial(); });
    if (at != animators_.begin() && *(at - 1) == animator) return;
    animators_.insert(at, animator);
}

void AnimationSystem::Remove(Animator* animator) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), animator), animators_.end());
}

void AnimationSystem::Animate(float dt) {
    // Events run game code that may create, switch off or remove animators: walk a snapshot of weak
    // references so that every change is safe and takes effect from the next step.
    std::vector<Ref<Animator>>& snapshot = snapshot_;
    snapshot.assign(animators_.begin(), animators_.end());
    for (Ref<Animator>& r : snapshot) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(a->unscaledTime ? Time::unscaledDelta() : dt);
        a->ApplyPose();
    }
    snapshot.clear();
}

AXE_ENGINE_SYSTEM(Animation, 50, AnimationSystem);

}  // namespace platform
