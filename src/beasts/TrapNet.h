// A net trap: a pressure button on the ground. The lumberjack's step arms it (the button gives way
// to a standing net and the trigger volume doubles); the next beast whose body enters is held
// under a capture net; when the beast is let go the net shrinks away and the trap reappears,
// unarmed, at another point of its spawner. The standing net and the capture net over a held beast
// stop the lumberjack like a rock once he is clear of them (NetBlock in the template).
#pragma once

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class TrapSpawner;

class TrapNet : public platform::Behaviour {
public:
    platform::Ref<platform::SceneObject> btnButtom;       // the button's lower part
    platform::Ref<platform::SceneObject> btnUp;           // the button's upper part
    platform::Ref<platform::SceneObject> net;             // the standing net of an armed trap
    platform::Ref<platform::SceneObject> captureNetwork;  // dropped over a caught beast; a child
    platform::Ref<platform::Animator> networkAnima;       // the capture net's animation
    bool isStartTrap = false;                             // armed
    platform::Ref<platform::Animator> animator;           // the trap's own controller
    platform::Ref<platform::SphereCollider> sphere;       // the trigger volume
    platform::Ref<TrapSpawner> parent;                    // on this object or the nearest parent
    platform::Ref<platform::SceneObject> currentPoint;    // the trap point it sits on
    float trapStartRadius = 0;                            // the volume's radius as the template has it

    // How far in front of the caught beast's body the capture net drops, metres.
    static constexpr float kCaptureAhead = 0.5f;

    static void Declare(platform::Fields<TrapNet>& f) {
        f.Field("btnButtom", &TrapNet::btnButtom)
            .Field("btnUp", &TrapNet::btnUp)
            .Field("net", &TrapNet::net)
            .Field("captureNetwork", &TrapNet::captureNetwork)
            .Field("networkAnima", &TrapNet::networkAnima)
            .Method("ButtonAnimationEvent", &TrapNet::ButtonAnimationEvent)
            .Method("BeastEscape", &TrapNet::BeastEscape);
    }

    void OnFirstFrame() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // The held beast is let go: the capture net shrinks away, then the trap re-arms elsewhere.
    void BeastEscape();
    // The button clip's event: the button gives way to the net.
    void ButtonAnimationEvent();
    // To the spawner's next point, unarmed, growing in over 0.5 s.
    void ResetTrap();
};
