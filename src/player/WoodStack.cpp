#include "player/WoodStack.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "player/PlayerAnimationEvent.h"
#include "player/PlayerControl.h"
#include "trees/Wood.h"

using namespace platform;

namespace {

// An idle one of `spares` (inactive, still there), taken out of the list; nullptr when there is none.
SceneObject* TakeSpare(std::vector<Ref<SceneObject>>& spares) {
    std::erase_if(spares, [](const Ref<SceneObject>& r) { return !r; });
    for (size_t i = 0; i < spares.size(); ++i) {
        SceneObject* o = spares[i].get();
        if (o->activeSelf()) continue;  // still flying or fading
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        return o;
    }
    return nullptr;
}

}  // namespace

void WoodStack::MakeSpares() {
    spares_.clear();
    if (p_.bodywood && p_.collectWood)
        for (int i = 0; i < std::clamp(p_.needWood, 0, 64); ++i)
            if (SceneObject* piece = p_.bodywood->Instantiate(p_.collectWood.get())) {
                piece->SetActive(false);
                spares_.emplace_back(piece);
            }
}

void WoodStack::Touch(Wood& w) {
    // Once the wood he has and the wood flying to him make the level's need, a piece he touches
    // stays where it lies (taken, it would fly to him and vanish); the display shows he is full.
    if (p_.woodCount + PiecesFlyingToHim() >= p_.needWood) {
        if (w.m_bIsActive && !w.m_bIsPickedUp) p_.counts.ShowNeed();
        return;
    }
    const bool flying = w.m_bIsPickedUp;
    w.PickedUp(p_.woodFlyPos.get());
    if (!flying && w.m_bIsPickedUp) flyingToHim_.emplace_back(&w);
}

int WoodStack::PiecesFlyingToHim() {
    // A piece has arrived (or gone) once it is no longer picked up.
    std::erase_if(flyingToHim_, [](const Ref<Wood>& r) { return !r || !r->m_bIsPickedUp; });
    return static_cast<int>(flyingToHim_.size());
}

void WoodStack::Add() {
    if (p_.needWood == p_.woodCount) {
        p_.counts.ShowNeed();
        return;
    }
    SceneObject* piece = TakeSpare(spares_);
    if (piece) {
        if (Wood* w = piece->GetComponent<Wood>()) w->Restack();
        piece->SetLocalRotation(Quat(1, 0, 0, 0));
        piece->SetActive(true);
    } else if (p_.bodywood) {
        piece = p_.bodywood->Instantiate(p_.collectWood.get());
    }
    if (!piece) {
        log::Error("the lumberjack has no stacked-piece template (bodywood); a picked-up piece is lost");
        return;
    }
    int n = static_cast<int>(p_.woodList.size());
    int q = n / p_.woodCollect;
    p_.woodCol = q / p_.woodHeight;
    p_.woodRow = q % p_.woodHeight;
    piece->SetLocalPosition(Vec3(0, p_.woodRow * 0.15f, p_.woodCol * -0.15f));
    p_.woodList.emplace_back(piece);
    p_.woodCount += 1;
    p_.counts.ShowNeed();
    p_.isStartPickWood = true;
    p_.pickCount += 1;
}

bool WoodStack::Reduce(SceneObject* target) {
    if (p_.isOver || p_.isStopOperate) return false;
    // Pieces that went with their objects are not on his back any more.
    std::erase_if(p_.woodList, [](const Ref<SceneObject>& r) { return !r; });
    if (p_.woodList.empty()) return false;
    SceneObject* piece = p_.woodList.back().get();
    p_.woodList.pop_back();
    spares_.emplace_back(piece);  // shown again once it has arrived and hidden
    if (Wood* w = piece->GetComponent<Wood>())
        w->PickedDown(target);
    else
        piece->SetActive(false);
    if (p_.animationEvent && p_.animationEvent->IsCanAtk && !p_.isStopOperate && p_.m_animator) p_.m_animator->SetTrigger("Atk");
    // The ship takes a piece every 0.06 s: a "-1" for each would stand in an unreadable column.
    // The pieces of one stretch of the hand-in show as one count (the frame step).
    handOverCount_ += 1;
    return true;
}

void WoodStack::FrameStep(float dt) {
    if (p_.isStartPickWood && !p_.isStopOperate) {
        p_.pickTimer += dt;
        if (p_.pickTimer > p_.pickDuration) {
            p_.pickTimer = 0;
            p_.isStartPickWood = false;
            p_.counts.Float(p_.pickCount);
            p_.pickCount = 0;
        }
    }
    if (handOverCount_ > 0) {
        // Not held by a climb: the ladder's last piece starts one, and its count belongs to the hand-in.
        handOverTimer_ += dt;
        if (handOverTimer_ > kHandOverCountSeconds) {
            p_.counts.Float(-handOverCount_);
            handOverCount_ = 0;
            handOverTimer_ = 0;
        }
    }
}
