#include "flow/AutoPlay.h"

#include <cmath>
#include <limits>

#include "flow/GameManager.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "trees/Tree.h"
#include "trees/Wood.h"
#include "beasts/BeastBase.h"
#include "beasts/FieldOfView.h"
#include "ui/ResultUI.h"

using namespace platform;

namespace {

bool g_enabled = false;

// Within this height of the lumberjack a tree or a piece counts as on his ground (not up a hill).
constexpr float kSameGround = 1.0f;
// He chops from this far from a trunk: his axe reaches about 1.4 m ahead.
constexpr float kChopDistance = 1.1f;
// Loose pieces this near are worth a detour before the next tree.
constexpr float kPickUpRange = 8.0f;

class AutoPlayModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions& o) override {
        AutoPlay::SetEnabled(o.autoplay);
        if (o.autoplay) log::Info("autoplay: the game plays itself");
        return true;
    }
};

float FlatDistance(Vec3 a, Vec3 b) { return math::DistanceXZ(a, b); }

// A push away from the beasts near the lumberjack, strongest in front of them (where they look)
// and from those already chasing him; zero when none is near.
Vec2 AwayFromBeasts(Vec3 pos) {
    Vec2 away(0);
    for (BeastBase* beast : World::Current().FindAllComponents<BeastBase>()) {
        if (beast->isInTrap || beast->isOver) continue;
        SceneObject& b = beast->object();
        FieldOfView* eyes = b.GetComponentInChildren<FieldOfView>();
        float reach = (eyes ? eyes->viewRadius : 5.0f) + 1.5f;
        float half = (eyes ? eyes->viewAngle * 0.5f : 45.0f) + 20.0f;
        Vec3 v = pos - b.position();
        Vec2 flat(v.x, v.z);
        float d = glm::length(flat);
        if (d >= reach || d < 1e-4f) continue;
        Vec3 look = b.forward();
        bool inFront = math::Angle(Vec3(look.x, 0, look.z), Vec3(v.x, 0, v.z)) < half;
        float weight = (reach - d) / reach * (beast->isFind || beast->isSense ? 3.0f : inFront ? 2.0f : 0.0f);
        away += flat / d * weight;
    }
    return away;
}

}  // namespace

AXE_ENGINE_SYSTEM(AutoPlay, -150, AutoPlay);
AXE_APP_MODULE(AutoPlay, 20, AutoPlayModule);

AutoPlay::AutoPlay(Engine&) {}

void AutoPlay::SetEnabled(bool on) { g_enabled = on; }
bool AutoPlay::enabled() { return g_enabled; }

void AutoPlay::Tap(Vec2 p) {
    Release();
    Input::FeedFingerDown(0, p);
    fingerAt_ = p;
    pendingReleaseFrames_ = 2;
    nextTapTime_ = Time::realTime() + 1.0;
}

void AutoPlay::Release() {
    if (finger_ == Finger::Down) Input::FeedFingerUp(0, fingerAt_);
    finger_ = Finger::Up;
    stuckTime_ = 0;
}

void AutoPlay::BeginFrame(float dt) {
    if (!g_enabled || !World::HasCurrent()) return;
    if (pendingReleaseFrames_ > 0 && --pendingReleaseFrames_ == 0) Input::FeedFingerUp(0, fingerAt_);
    if (pendingReleaseFrames_ > 0) return;
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    centre_ = Vec2(Screen::width() * 0.5f, Screen::height() * 0.45f);

    // The result screen: its next or retry button.
    if (gm->resultUI && gm->resultUI->shown >= 0) {
        Release();
        if (Time::realTime() < nextTapTime_) return;
        SceneObject* screen = &gm->resultUI->object();
        SceneObject* button = screen->FindChild(gm->resultUI->shown == 1 ? "Success/Next" : "Fail/Retry");
        if (button && button->activeInHierarchy()) Tap(Vec2(button->position()));
        return;
    }

    switch (gm->gp) {
        case GamePhase::Prepare:
            if (Time::realTime() > 0.3 && Time::realTime() >= nextTapTime_) Tap(centre_);
            return;
        case GamePhase::Start:
        case GamePhase::Play: break;
        default: Release(); return;
    }

    SceneObject* root = FindWithTag("Player");
    PlayerControl* player = root ? root->GetComponent<PlayerControl>() : nullptr;
    if (!player || player->isOver) {
        Release();
        return;
    }
    Steer(root->position(), ChooseGoal(*player), dt);
}

std::optional<Vec3> AutoPlay::ChooseGoal(PlayerControl& player) {
    World& w = World::Current();
    Vec3 pos = player.object().position();
    int carried = static_cast<int>(player.woodList.size());
    bool allCollected = player.woodCount >= player.needWood;

    // Standing still while something else moves him (the climb) or while a target takes his wood.
    auto arriveAt = [&](Vec3 goal, float within) -> std::optional<Vec3> {
        if (FlatDistance(pos, goal) <= within) return std::nullopt;
        return goal;
    };

    // The nearest tree on his own ground that can still be felled.
    Tree* tree = nullptr;
    float treeDist = std::numeric_limits<float>::max();
    for (SceneObject* o : w.FindAllWithTag("Tree")) {
        Tree* t = o->GetComponent<Tree>();
        if (!t || t->trunkCount <= 0 || t->isDestroying()) continue;
        if (std::abs(o->position().y - pos.y) > kSameGround) continue;
        float d = FlatDistance(pos, o->position());
        if (d < treeDist) {
            treeDist = d;
            tree = t;
        }
    }

    Ladder* ladder = w.FindComponent<Ladder>();
    if (ladder && !ladder->isOver && carried > 0 &&
        (carried >= ladder->needWood - ladder->currentWood || allCollected || !tree) && ladder->climbPos &&
        std::abs(ladder->climbPos->position().y - pos.y) < kSameGround)
        return arriveAt(ladder->climbPos->position(), 0.4f);

    TargetShip* ship = w.FindComponent<TargetShip>();
    if (ship && !ship->isOver && carried > 0 && (allCollected || !tree)) return arriveAt(ship->object().position(), 0.6f);

    if (!allCollected) {
        // Loose pieces first: they arm on the ground and wait to be walked over.
        Vec3 best{0};
        float bestDist = kPickUpRange;
        bool found = false;
        for (SceneObject* o : w.FindAllWithTag("Wood")) {
            Wood* wood = o->GetComponent<Wood>();
            if (!wood || !wood->m_bIsActive || wood->m_bIsPickedUp || wood->m_bIsPickedDown) continue;
            if (std::abs(o->position().y - pos.y) > kSameGround) continue;
            float d = FlatDistance(pos, o->position());
            if (d < bestDist) {
                bestDist = d;
                best = o->position();
                found = true;
            }
        }
        if (found) return best;
        if (tree) return arriveAt(tree->object().position(), kChopDistance);
    }
    return std::nullopt;
}

void AutoPlay::Steer(const Vec3& from, std::optional<Vec3> goal, float dt) {
    // Beasts bend the way: their view cones and their jaws are to be kept clear of; a beast coming
    // close even calls off the chopping.
    Vec2 away = AwayFromBeasts(from);
    if (!goal && glm::length(away) > 0.5f) goal = from + Vec3(away.x, 0, away.y);
    if (!goal) {
        Release();
        return;
    }
    Vec2 dir = math::Normalized(Vec2(goal->x - from.x, goal->z - from.z));
    if (away != Vec2(0)) dir = math::Normalized(dir + away * 1.5f);
    if (dir == Vec2(0)) {
        Release();
        return;
    }
    if (finger_ == Finger::Up) {
        Input::FeedFingerDown(0, centre_);
        fingerAt_ = centre_;
        finger_ = Finger::Down;
        lastPos_ = from;
        return;
    }
    // Pushing but hardly moving: something is in the way; walk aside for a while.
    float moved = glm::distance(Vec2(from.x, from.z), Vec2(lastPos_.x, lastPos_.z));
    lastPos_ = from;
    if (sidestepTime_ > 0) {
        sidestepTime_ -= dt;
    } else if (moved < 0.01f) {
        stuckTime_ += dt;
        if (stuckTime_ > 0.4f) {
            stuckTime_ = 0;
            sidestepTime_ = 0.7f;
            sidestepSign_ = -sidestepSign_;
        }
    } else {
        stuckTime_ = 0;
    }
    if (sidestepTime_ > 0) {
        float a = 75.0f * math::kDeg2Rad * sidestepSign_;
        dir = Vec2(dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a));
    }
    // Screen right is world +x and screen up is world +z.
    fingerAt_ = centre_ + dir * kPushPixels;
    Input::FeedFingerMove(0, fingerAt_);
}
