// A wood piece. Thrown by a tree, it lands, arms itself 0.3 s after its first contact, flies to
// the lumberjack when his pick-up trigger reports it, asks him to stack a piece and goes back to its
// pool. Stacked on his back, it flies to a build target when handed over and disappears there.
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "state/TreeType.h"

class Wood : public platform::Behaviour {
public:
    // Within this distance (metres) of its target a flying piece has arrived.
    static constexpr float kArriveDistance = 0.2f;
    // The name of the pool of each kind's pieces (made once for the whole game).
    static const std::string& PoolNameOf(TreeType t);

    TreeType woodType = TreeType::TreeHeight;
    float m_fFlySpeed = 0;     // metres per second
    bool m_bIsPickedUp = false;  // flying to the lumberjack
    platform::Ref<platform::SceneObject> m_tTarget;
    bool m_bIsActive = false;  // armed: may be picked up and may fly
    bool m_bStart = false;     // arming has begun
    bool m_bIsPickedDown = false;  // flying from the lumberjack's back to a build target

    static void Declare(platform::Fields<Wood>& f) { f.Field("woodType", &Wood::woodType); }

    void OnFirstFrame() override;
    // "WoodPool_" + kind + "Wood", of its kind at its first frame (empty before).
    const std::string& poolName() const;
    // Back to a piece just stacked: not flying, no target.
    void Restack() {
        m_bIsPickedUp = m_bIsPickedDown = m_bIsActive = m_bStart = false;
        m_tTarget.reset();
    }
    void FrameStep() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // Taken only when armed and not already flying.
    void PickedUp(platform::SceneObject* target);
    // Always taken: the piece flies to `target` and disappears there.
    void PickedDown(platform::SceneObject* target);

private:
    platform::Routine ActiveWood(float delay);
    void FlyToTarget();
    void ArriveTargetHide();
    void RenewValue();
    bool named_ = false;  // its first frame has come: it has its pool's name
    TreeType poolType_ = TreeType::TreeHeight;
};
