#include "beasts/TrapNet.h"

#include "beasts/BeastBase.h"
#include "beasts/TrapSpawner.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenRunner.h"
#include "state/LevelEvents.h"

using namespace platform;

AXE_COMPONENT(TrapNet);

namespace {

void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void TrapNet::OnFirstFrame() {
    parent = object().GetComponentInParent<TrapSpawner>();
    sphere = object().GetComponent<SphereCollider>();
    animator = object().GetComponent<Animator>();
    trapStartRadius = sphere ? sphere->radius() : 0;
    Show(net, false);
    Show(captureNetwork, false);
    if (networkAnima) networkAnima->SetEnabled(false);
    ResetTrap();
}

void TrapNet::ResetTrap() {
    // With no free point (more traps than points, or no spawner) the trap keeps its place.
    if (SceneObject* point = parent ? parent->GetPoint(currentPoint.get()) : nullptr) {
        currentPoint = point;
        object().SetPosition(point->position());
    }
    isStartTrap = false;
    object().SetLocalScale(Vec3(0));
    Show(btnButtom, true);
    Show(btnUp, true);
    Show(net, false);  // an unarmed trap shows its button only
    Show(captureNetwork, false);
    if (networkAnima) networkAnima->SetEnabled(false);
    if (captureNetwork) {
        captureNetwork->SetLocalScale(Vec3(1));
        captureNetwork->SetLocalPosition(Vec3(0));
    }
    Ref<TrapNet> self(this);
    tween::Scale(&object(), Vec3(1), 0.5f).OnComplete([self] {
        if (!self || !self->sphere) return;
        self->sphere->SetRadius(self->trapStartRadius);
        self->sphere->SetEnabled(true);
    });
}

void TrapNet::OnTriggerEnter(Collider& other) {
    SceneObject& body = other.object();
    if (isStartTrap) {
        if (body.name() != "BeastBody") return;
        // Only a beast that is free counts: one already held elsewhere would leave this trap
        // closed over nothing, never to be let go.
        BeastBase* beast = body.GetComponentInParent<BeastBase>();
        if (!beast || beast->isInTrap) return;
        if (sphere) sphere->SetEnabled(false);
        beast->InTrap(this);
        Show(net, false);
        if (captureNetwork) {
            captureNetwork->SetPosition(body.position() + body.forward() * kCaptureAhead);
            // Lying along the beast, so that what stops the lumberjack (NetBlock) covers it.
            Vec3 along = body.forward();
            along.y = 0;
            if (glm::length(along) > 1e-4f) captureNetwork->SetRotation(math::LookRotation(glm::normalize(along)));
            captureNetwork->SetActive(true);
        }
        if (networkAnima) networkAnima->SetEnabled(true);
    } else {
        if (body.name() != "PlayerBody") return;
        LevelEvents::Get().TrapArmed();
        if (animator) animator->SetTrigger("Touch");
        isStartTrap = true;
        if (sphere) sphere->SetRadius(sphere->radius() * 2);
    }
}

void TrapNet::ButtonAnimationEvent() {
    // A beast caught before the clip got here already has the capture net over it: the standing
    // net does not come up through it.
    if (!isStartTrap || (sphere && !sphere->enabled())) return;
    Show(btnButtom, false);
    Show(btnUp, false);
    Show(net, true);
}

void TrapNet::BeastEscape() {
    if (!captureNetwork) {
        ResetTrap();
        return;
    }
    Ref<TrapNet> self(this);
    tween::Scale(captureNetwork.get(), Vec3(0), 0.5f).OnComplete([self] {
        if (self) self->ResetTrap();
    });
}
