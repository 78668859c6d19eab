#include "autoplay/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/engine/Program.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

bool g_enabled = false;

// Planning figures: his speed along a way (a little under the 5 m/s of a full push, for the turns),
// the seconds one blow of the axe takes, and the hand-in paces of the ship and the ladder.
constexpr float kSpeed = 4.5f;
constexpr float kBlowSeconds = 0.6f;
constexpr float kShipPace = 0.06f;
constexpr float kLadderPace = 0.22f;
// He chops standing this near a trunk (his axe reaches about 1.4 m ahead).
constexpr float kChopDistance = 1.0f;
// Within this height a tree or a piece is on his own ground (not up or down a cliff).
constexpr float kSameGround = 1.0f;
// Decisions are taken again this often, and at once when a task is done or gone.
constexpr float kDecideEvery = 0.2f;
// How long a spot must stay out of every cone to wait in it.
constexpr float kWaitSafe = 3.0f;
// A net trap a patrol walks this near is worth stepping on.
constexpr float kPatrolOverTrap = 0.9f;
// He leads a hunting beast this far past a net.
constexpr float kLureBeyond = 2.4f;
// Kept waiting this long for a patrol, he uses a net on it.
constexpr float kBaitAfter = 3.0f;

class AutoPlayModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions& o) override {
        AutoPlay::SetEnabled(o.autoplay);
        if (o.autoplay) log::Info("autoplay: the game plays itself");
        return true;
    }
};

Vec2 Flat(Vec3 v) { return {v.x, v.z}; }
float FlatLength(Vec3 v) { return glm::length(Flat(v)); }

// The point of a box trigger nearest to p, kept `inset` metres inside it, at p's height.
Vec3 IntoBox(const ColliderGeometry& g, Vec3 p, float inset) {
    Quat inv = glm::inverse(g.rotation);
    Vec3 local = inv * (p - g.center);
    Vec3 h = glm::max(g.halfExtents - Vec3(inset), Vec3(0.05f));
    local.x = std::clamp(local.x, -h.x, h.x);
    local.z = std::clamp(local.z, -h.z, h.z);
    Vec3 w = g.center + g.rotation * local;
    return {w.x, p.y, w.z};
}

bool InBox(const ColliderGeometry& g, Vec3 p, float inset) {
    Vec3 local = glm::inverse(g.rotation) * (p - g.center);
    return std::abs(local.x) <= g.halfExtents.x - inset && std::abs(local.z) <= g.halfExtents.z - inset;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

AXE_ENGINE_SYSTEM(AutoPlay, -150, AutoPlay);
AXE_APP_MODULE(AutoPlay, 20, AutoPlayModule);

struct AutoPlay::Reading {
    const GameView* view = nullptr;
    double now = 0;
    Vec3 me{0};
    Vec3 ahead{0, 0, 1};  // the way he faces
    int carried = 0;
    int collected = 0;
    int need = 0;
    const GameView::Target* ship = nullptr;
    const GameView::Target* ladder = nullptr;
    int shipLeft = 0;
    int ladderLeft = 0;
    // The ladder waits for its wood and he is below it.
    bool ladderFirst = false;
    std::vector<const GameView::Tree*> trees;    // standing, on his ground
    std::vector<const GameView::Piece*> pieces;  // loose wood on his ground
    const std::vector<GameView::Trap>* traps = nullptr;
    std::vector<const GameView::Trap*> nets;  // ready to catch a beast, on his ground
};

namespace {

template <class T>
const T* FindThing(const std::vector<T>& list, const GameView::Thing& o) {
    for (const T& t : list)
        if (o && t.object == o) return &t;
    return nullptr;
}

}  // namespace

const char* AutoPlay::TaskName(Task t) {
    switch (t) {
        case Task::Stand: return "stand";
        case Task::Chop: return "chop";
        case Task::Pick: return "pick up";
        case Task::Ladder: return "build the ladder";
        case Task::Ship: return "build the ship";
        case Task::Arm: return "step on a net";
        case Task::Bait: return "show himself beyond a net";
        case Task::Lure: return "lure over a net";
        case Task::Hide: return "wait out of sight";
        case Task::Flee: return "run";
        case Task::Drop: return "step off the plateau";
    }
    return "?";
}

AutoPlay::AutoPlay(Engine&) : reading_(std::make_unique<Reading>()) {}
AutoPlay::~AutoPlay() = default;

void AutoPlay::SetEnabled(bool on) { g_enabled = on; }
bool AutoPlay::enabled() { return g_enabled; }

// ---------------------------------------------------------------- the finger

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

void AutoPlay::Push(Vec2 dir, float strength) {
    if (finger_ == Finger::Up) {
        Input::FeedFingerDown(0, centre_);
        fingerAt_ = centre_;
        finger_ = Finger::Down;
        return;
    }
    // Screen right is world +x and screen up is world +z.
    // Past the stick's dead zone of 5 pixels, at least a slow walk.
    fingerAt_ = centre_ + dir * std::max(kPushPixels * std::clamp(strength, 0.0f, 1.0f), 30.0f);
    Input::FeedFingerMove(0, fingerAt_);
}

void AutoPlay::BeginFrame(float dt) {
    if (!g_enabled || !World::HasCurrent()) return;
    if (pendingReleaseFrames_ > 0 && --pendingReleaseFrames_ == 0) Input::FeedFingerUp(0, fingerAt_);
    if (pendingReleaseFrames_ > 0) return;
    GameView::Read(view_);
    if (!view_.running) return;
    centre_ = Vec2(Screen::width() * 0.5f, Screen::height() * 0.45f);

    // The result screen: its next or retry button.
    if (view_.resultShown) {
        Release();
        plan_ = Plan{};
        if (Time::realTime() < nextTapTime_) return;
        if (view_.resultButton) Tap(*view_.resultButton);
        return;
    }

    switch (view_.phase) {
        case GamePhase::Prepare:
            map_.Ahead();
            if (Time::realTime() > 0.3 && Time::realTime() >= nextTapTime_) Tap(centre_);
            return;
        case GamePhase::Start:
        case GamePhase::Play: break;
        default: Release(); return;
    }

    // Dead, rowing away or climbing: nothing to steer.
    if (!view_.lumberjack || !view_.lumberjack->free) {
        Release();
        return;
    }
    Play(*view_.lumberjack, dt);
}

// ---------------------------------------------------------------- reading the level

void AutoPlay::Play(const GameView::Lumberjack& me, float dt) {
    Reading& r = *reading_;
    r.trees.clear();
    r.pieces.clear();
    r.nets.clear();
    r.shipLeft = r.ladderLeft = 0;
    r.ladderFirst = false;
    r.view = &view_;
    r.now = Time::time();
    r.me = me.position;
    r.ahead = me.forward;
    r.carried = me.carried;
    r.collected = me.collected;
    r.need = me.need;
    r.ship = view_.ship ? &*view_.ship : nullptr;
    r.ladder = view_.ladder ? &*view_.ladder : nullptr;
    if (r.ship) r.shipLeft = r.ship->left;
    if (r.ladder) {
        r.ladderLeft = r.ladder->left;
        r.ladderFirst = r.ladderLeft > 0 && r.ladder->foot && std::abs(r.ladder->foot->y - r.me.y) < kSameGround;
    }
    for (const GameView::Tree& t : view_.trees)
        if (std::abs(t.position.y - r.me.y) <= kSameGround) r.trees.push_back(&t);
    for (const GameView::Piece& p : view_.pieces)
        if (std::abs(p.position.y - r.me.y) <= kSameGround) r.pieces.push_back(&p);
    r.traps = &view_.traps;
    for (const GameView::Trap& t : view_.traps)
        if (t.ready && std::abs(t.position.y - r.me.y) <= kSameGround) r.nets.push_back(&t);

    watch_.Update(r.now, view_.beasts);
    map_.Update(r.now, view_.blocks);

    bool due = r.now - decidedAt_ >= kDecideEvery || !StillValid(r, plan_) ||
               (plan_.task != Task::Stand && plan_.task != Task::Chop && plan_.task != Task::Ship &&
                plan_.task != Task::Ladder && Arrived(r, plan_));
    if (due && r.now >= droppingUntil_) {
        plan_ = Decide(r);
        decidedAt_ = r.now;
        // The same line as before (the task, and the object's name) is not told again.
        const SceneObject* object = plan_.object.get();
        const bool same = logged_ && plan_.task == loggedTask_ && (object != nullptr) == loggedHadObject_ &&
                          (!object || object->name() == loggedName_);
        if (!same) {
            if (object)
                log::Info("autoplay: ", TaskName(plan_.task), " ", object->name(), " at (", plan_.goal.x, ", ",
                          plan_.goal.z, ")");
            else
                log::Info("autoplay: ", TaskName(plan_.task), " at (", plan_.goal.x, ", ", plan_.goal.z, ")");
            loggedTask_ = plan_.task;
            loggedHadObject_ = object != nullptr;
            if (object) loggedName_ = object->name();
            logged_ = true;
        }
    }
    Steer(r, dt);
}

// ---------------------------------------------------------------- deciding

AutoPlay::Plan AutoPlay::Decide(const Reading& r) {
    if (!watch_.Hunters().empty()) {
        if (auto p = Escape(r)) return *p;
    }
    // Showing himself beyond a net: he keeps to it until the beast comes (or it is too late); once
    // the net is armed, on to his spot past it.
    if (plan_.task == Task::Bait && StillValid(r, plan_)) {
        Plan p = plan_;
        const GameView::Trap* t = FindThing(*r.traps, p.object);
        if (t && t->armed) {
            p.goal = t->position + p.onward * kLureBeyond;
            p.goal.y = r.me.y;
        }
        if (Route(r, p, 0.6f)) return p;
    }

    std::optional<Plan> best;
    auto consider = [&](std::optional<Plan> p) {
        if (p && (!best || p->score > best->score)) best = p;
    };

    if (r.ladderFirst) {
        if (r.carried >= r.ladderLeft) consider(Deliver(r, true));
        if (!best) consider(Gather(r));
    } else if (r.me.y > kSameGround) {
        // Up on a plateau: its trees while wood is wanted, then down towards the ship.
        if (r.collected < r.need) consider(Gather(r));
        if (!best) consider(DropOff(r));
    } else {
        bool stackFills = r.carried > 0 && (r.carried >= r.shipLeft || r.collected >= r.need);
        std::optional<Plan> gather = r.collected < r.need ? Gather(r) : std::nullopt;
        std::optional<Plan> ship = r.carried > 0 ? Deliver(r, false) : std::nullopt;
        if (stackFills || !gather) {
            consider(ship);
        } else if (ship) {
            // The stack is worth the walk when the way round by the ship costs little against it.
            float there = Eta(*ship);
            float detour = there + FlatLength(gather->goal - ship->goal) / kSpeed - Eta(*gather);
            if (detour <= 0.35f * static_cast<float>(r.carried)) consider(ship);
        }
        if (!best) consider(gather);
        consider(ArmTrap(r));
    }
    if (best) {
        busyAt_ = r.now;
        return *best;
    }
    // Nothing to do safely now: a patrol keeps him waiting. Long enough, and he leads it into a net;
    // else he waits where no cone reaches.
    if (r.now - busyAt_ > kBaitAfter)
        if (auto bait = Bait(r)) return *bait;
    if (auto hide = Hide(r, kWaitSafe)) return *hide;
    Plan stand;
    stand.goal = r.me;
    return stand;
}

bool AutoPlay::Route(const Reading& r, Plan& p, float reachTolerance) {
    auto way = map_.Find(r.me, p.goal);
    if (!way) {
        // Off the map (a plateau's edge, a trigger in the water): walk straight if it is near.
        if (FlatLength(p.goal - r.me) > 3.0f) return false;
        way = AutoMap::Way{{r.me, p.goal}, FlatLength(p.goal - r.me), false};
    } else if (way->partial && FlatLength(way->corners.back() - p.goal) > reachTolerance) {
        return false;
    }
    p.way = std::move(*way);
    // The turn: his body swings round in 0.3 s for a half turn, and meanwhile he moves on ahead.
    p.lag = 0;
    p.drift = Vec3(0);
    Vec3 ahead = r.ahead;
    ahead.y = 0;
    if (p.way.corners.size() >= 2 && FlatLength(ahead) > 1e-3f) {
        Vec3 leg = p.way.corners[1] - p.way.corners[0];
        leg.y = 0;
        if (FlatLength(leg) > 1e-3f) {
            ahead /= FlatLength(ahead);
            p.lag = 0.3f * math::Angle(ahead, leg) / 180.0f;
            p.drift = ahead * (kSpeed * 0.6f * p.lag);
        }
    }
    return true;
}

float AutoPlay::Eta(const Plan& p) const { return p.lag + p.way.length / kSpeed; }

// The walk of a plan: its way's legs measured once into the autopilot's list (one walk is weighed
// at a time), then at every moment asked the same sums as Way::At.
struct AutoPlay::PlanWalk {
    const AutoMap::Way* way;
    const std::vector<float>* legs;
    Vec3 start, end, drift;
    float lag, walk;
    Vec3 operator()(float t) const {
        if (way->corners.empty()) return end;
        if (t < lag) return start + drift * (t / std::max(lag, 1e-4f));
        Vec3 at = end;
        if (t < walk) {
            float metres = (t - lag) * kSpeed;
            const auto& c = way->corners;
            size_t i = 1;
            for (; i < c.size(); ++i) {
                const float d = (*legs)[i - 1];
                if (metres <= d) {
                    at = d > 1e-5f ? c[i - 1] + (c[i] - c[i - 1]) * (metres / d) : c[i];
                    break;
                }
                metres -= d;
            }
            if (i == c.size()) at = c.back();
        }
        return at + drift * std::max(0.0f, 1.0f - (t - lag) / 0.5f);
    }
};

AutoPlay::PlanWalk AutoPlay::WalkOf(const Plan& p) const {
    const AutoMap::Way* way = &p.way;
    legs_.clear();
    for (size_t i = 1; i < way->corners.size(); ++i) legs_.push_back(glm::length(way->corners[i] - way->corners[i - 1]));
    return PlanWalk{way,
                    &legs_,
                    way->corners.empty() ? p.goal : way->corners.front(),
                    way->corners.empty() ? p.goal : way->corners.back(),
                    p.drift,
                    p.lag,
                    Eta(p)};
}

float AutoPlay::Danger(const Reading&, const Plan& p, float extraStand) const {
    return watch_.FirstDanger(WalkOf(p), Eta(p) + p.work + extraStand);
}

std::optional<AutoPlay::Plan> AutoPlay::Gather(const Reading& r) {
    std::vector<Plan>& options = options_;
    options.clear();
    // Loose pieces, nearest first.
    std::vector<const GameView::Piece*>& pieces = nearPieces_;
    pieces.assign(r.pieces.begin(), r.pieces.end());
    std::sort(pieces.begin(), pieces.end(), [&](const GameView::Piece* a, const GameView::Piece* b) {
        return FlatLength(a->position - r.me) < FlatLength(b->position - r.me);
    });
    if (pieces.size() > 8) pieces.resize(8);
    for (const GameView::Piece* o : pieces) {
        Plan p;
        p.task = Task::Pick;
        p.object = o->object;
        p.goal = o->position;
        p.within = 0.45f;
        if (!Route(r, p, 1.0f)) continue;
        int near = 0;
        for (const GameView::Piece* q : r.pieces)
            if (FlatLength(q->position - p.goal) < 1.2f) ++near;
        p.score = static_cast<float>(near) / (Eta(p) + 1.0f);
        options.push_back(std::move(p));
    }
    // Trees, nearest first.
    std::vector<const GameView::Tree*>& trees = nearTrees_;
    trees.assign(r.trees.begin(), r.trees.end());
    std::sort(trees.begin(), trees.end(), [&](const GameView::Tree* a, const GameView::Tree* b) {
        return FlatLength(a->position - r.me) < FlatLength(b->position - r.me);
    });
    if (trees.size() > 10) trees.resize(10);
    for (const GameView::Tree* t : trees) {
        Plan p;
        p.task = Task::Chop;
        p.object = t->object;
        Vec3 trunk = t->position;
        Vec3 from = r.me - trunk;
        from.y = 0;
        Vec3 dir = FlatLength(from) > 1e-3f ? from / FlatLength(from) : Vec3(0, 0, -1);
        p.goal = trunk + dir * kChopDistance;
        p.goal.y = r.me.y;
        p.within = 0.25f;
        p.work = static_cast<float>(t->sections) * kBlowSeconds + 0.4f;
        if (!Route(r, p, 0.9f)) continue;
        p.score = 2.0f * static_cast<float>(t->sections) / (Eta(p) + p.work + 1.5f);
        options.push_back(std::move(p));
    }
    // Keep to the task under way unless another is much better.
    for (Plan& p : options)
        if (p.object && p.object == plan_.object) p.score *= 1.3f;
    std::sort(options.begin(), options.end(), [](const Plan& a, const Plan& b) { return a.score > b.score; });
    for (Plan& p : options)
        if (Danger(r, p, 1.0f) > Eta(p) + p.work + 1.0f) return std::move(p);
    return std::nullopt;
}

std::optional<AutoPlay::Plan> AutoPlay::Deliver(const Reading& r, bool ladder) {
    const GameView::Target* target = ladder ? r.ladder : r.ship;
    if (!target || !target->trigger) return std::nullopt;
    Plan p;
    p.task = ladder ? Task::Ladder : Task::Ship;
    p.object = target->object;
    p.goal = IntoBox(*target->trigger, r.me, 0.55f);
    p.within = 0.2f;
    int pieces = std::min(r.carried, ladder ? r.ladderLeft : r.shipLeft);
    p.work = static_cast<float>(pieces) * (ladder ? kLadderPace : kShipPace) + 0.6f;
    if (!Route(r, p, 1.0f)) return std::nullopt;
    p.score = 1000.0f / (Eta(p) + 1.0f);
    // After the last piece of the ship he rows away: nothing to keep safe past the hand-in.
    float after = ladder ? 1.0f : 0.0f;
    if (Danger(r, p, after) <= Eta(p) + p.work + after) return std::nullopt;
    return p;
}

std::optional<AutoPlay::Plan> AutoPlay::ArmTrap(const Reading& r) {
    std::optional<Plan> best;
    for (const GameView::Trap* t : r.nets) {
        if (t->armed) continue;
        Vec3 at = t->position;
        // Only a net a patrol walks over catches a beast by itself.
        bool onPatrol = false;
        for (const AutoWatch::Beast& b : watch_.beasts()) {
            if (b.mode != AutoWatch::Mode::Patrol || b.patrol.size() < 2) continue;
            for (size_t i = 0; i < b.patrol.size() && !onPatrol; ++i) {
                Vec3 a = b.patrol[i], c = b.patrol[(i + 1) % b.patrol.size()];
                onPatrol = SegmentDistance(Flat(at), Flat(a), Flat(c)) < kPatrolOverTrap;
            }
        }
        if (!onPatrol) continue;
        Plan p;
        p.task = Task::Arm;
        p.object = t->object;
        p.goal = at;
        p.within = 0.35f;
        if (!Route(r, p, 0.8f)) continue;
        if (Eta(p) > 6.0f) continue;
        p.score = 3.0f / (Eta(p) + 1.0f);
        if (Danger(r, p, 1.5f) <= Eta(p) + 1.5f) continue;
        if (!best || p.score > best->score) best = std::move(p);
    }
    return best;
}

std::optional<AutoPlay::Plan> AutoPlay::Escape(const Reading& r) {
    const std::vector<const AutoWatch::Beast*>& hunters = watch_.Hunters();
    const AutoWatch::Beast* near = nullptr;
    for (const AutoWatch::Beast* h : hunters)
        if (!near || FlatLength(h->position - r.me) < FlatLength(near->position - r.me)) near = h;
    if (!near) return std::nullopt;
    float gap = FlatLength(near->position - r.me);

    // 1. Lead it over a net: stand past the net, on the line from the beast through it.
    std::optional<Plan> lure;
    for (const GameView::Trap* t : r.nets) {
        Vec3 at = t->position;
        Vec3 line = at - near->position;
        line.y = 0;
        float len = FlatLength(line);
        if (len < 0.5f) continue;
        Plan p;
        if (!PastTheNet(r, *t, line / len, Task::Lure, 1.0f, 0.6f, p)) continue;
        p.within = t->armed ? 0.4f : 0.3f;
        p.work = 0.5f;
        if (!Route(r, p, 0.8f)) continue;
        // The beast must not cut him off: he gets there first, with room to spare.
        float mine = Eta(p);
        float its = FlatLength(at - near->position) / 2.0f;
        if (!t->armed && mine > its - 0.8f) continue;
        if (Danger(r, p) <= mine + 0.3f) continue;
        p.score = 100.0f / (mine + 1.0f);
        if (!lure || p.score > lure->score) lure = std::move(p);
    }
    if (lure) return lure;

    // 2. The stack completes the ship: hand it in and row away.
    if (r.carried > 0 && r.carried >= r.shipLeft && r.me.y < kSameGround)
        if (auto ship = Deliver(r, false)) return ship;

    // 3. Keep away from it: the spot the beast reaches last.
    std::optional<Plan> best;
    float bestDanger = -1;
    for (float radius : {2.5f, 4.0f, 6.0f}) {
        for (int k = 0; k < 16; ++k) {
            float a = static_cast<float>(k) * math::kPi / 8.0f;
            Vec3 spot = r.me + Vec3(std::cos(a), 0, std::sin(a)) * radius;
            auto on = map_.Nearest(spot, 1.0f);
            if (!on) continue;
            Plan p;
            p.task = Task::Flee;
            p.goal = *on;
            p.within = 0.4f;
            p.work = 2.0f;
            if (!Route(r, p, 0.5f)) continue;
            float danger = Danger(r, p);
            float score = std::min(danger, Eta(p) + p.work) * 10.0f + FlatLength(p.goal - near->position) - Eta(p);
            if (score > bestDanger) {
                bestDanger = score;
                best = std::move(p);
            }
        }
    }
    (void)gap;
    return best;
}

bool AutoPlay::PastTheNet(const Reading& r, const GameView::Trap& net, Vec3 along, Task task, float reach,
                          float tolerance, Plan& p) const {
    Vec3 beyond = net.position + along * kLureBeyond;
    beyond.y = r.me.y;
    auto spot = map_.Nearest(beyond, reach);
    if (!spot || FlatLength(*spot - beyond) > tolerance) return false;
    p.task = task;
    p.object = net.object;
    // An unarmed net is armed first, on the way, by stepping on it.
    p.goal = net.armed ? *spot : net.position;
    return true;
}

std::optional<AutoPlay::Plan> AutoPlay::Bait(const Reading& r) {
    std::optional<Plan> best;
    float soonest = std::numeric_limits<float>::infinity();
    for (const GameView::Trap* t : r.nets) {
        Vec3 at = t->position;
        for (const AutoWatch::Beast& b : watch_.beasts()) {
            if (b.mode != AutoWatch::Mode::Patrol || b.Future().empty()) continue;
            // The first foretold moment at which it looks at the net from a little way off: the spot
            // past the net on its line of sight is where it will see him.
            for (size_t k = 5; k < b.Future().size(); k += 3) {
                const AutoWatch::Pose& pose = b.Future()[k];
                float t_k = static_cast<float>(k) * AutoWatch::kStep;
                if (t_k >= soonest) break;
                Vec3 eye = AutoWatch::EyeOf(b, pose);
                Vec3 line = at - eye;
                line.y = 0;
                float len = FlatLength(line);
                if (len < 1.5f || len + kLureBeyond > b.viewRadius - 0.3f) continue;
                if (math::Angle(AutoWatch::DirOfYaw(pose.yaw), line) > b.halfAngle - 8.0f) continue;
                Plan p;
                if (!PastTheNet(r, *t, line / len, Task::Bait, 0.6f, 0.5f, p)) continue;
                p.within = 0.3f;
                if (!Route(r, p, 0.6f)) continue;
                float there = Eta(p) + (t->armed ? 0.0f : kLureBeyond / kSpeed);
                if (there + 0.5f > t_k) continue;
                // Unseen on the way there.
                p.work = 0;
                if (Danger(r, p) <= Eta(p)) continue;
                p.work = t_k - Eta(p);
                p.onward = line / len;
                p.until = r.now + t_k + 2.0;
                soonest = t_k;
                best = std::move(p);
                break;
            }
        }
    }
    return best;
}

std::optional<AutoPlay::Plan> AutoPlay::Hide(const Reading& r, float forSeconds) {
    std::optional<Plan> best;
    float bestKey = -std::numeric_limits<float>::infinity();
    // Whether the best is a safe spot: its key (1000 less its time away) is then above what any
    // unsafe spot can reach (less than a tenth of the watch's horizon, 1.4).
    bool bestSafe = false;
    // Spots that come to the same point of the map are the same plan: weighed once.
    std::vector<Vec3>& tried = hideTried_;
    tried.clear();
    auto tryAt = [&](Vec3 spot) {
        auto on = map_.Nearest(spot, 1.0f);
        Plan p;
        p.task = Task::Hide;
        p.goal = on ? *on : r.me;
        for (const Vec3& g : tried)
            if (std::memcmp(&g, &p.goal, sizeof g) == 0) return;
        tried.push_back(p.goal);
        p.within = 0.3f;
        p.work = forSeconds;
        if (!Route(r, p, 0.5f)) return;
        // Past a safe spot, one no nearer cannot win, safe or not: it is not weighed at all (the
        // scan is most of Hide's work, and he hides where he stands whenever he can).
        if (bestSafe && 1000.0f - Eta(p) <= bestKey) return;
        // One scan of the way tells both when he is first in danger and how long he is seen.
        const AutoWatch::Weight w = watch_.Weigh(WalkOf(p), Eta(p) + p.work);
        float danger = w.first;
        bool safe = danger > Eta(p) + forSeconds;
        // Safe spots near at hand first; failing that, the one where he is seen least.
        float key = safe ? 1000.0f - Eta(p) : -w.exposure + std::min(danger, Eta(p) + forSeconds) * 0.1f;
        if (key > bestKey) {
            bestKey = key;
            bestSafe = safe && key > 1.5f;
            best = std::move(p);
        }
    };
    tryAt(r.me);
    for (float radius : {1.5f, 3.0f, 4.5f, 6.0f, 8.0f})
        for (int k = 0; k < 16; ++k) {
            float a = static_cast<float>(k) * math::kPi / 8.0f;
            tryAt(r.me + Vec3(std::cos(a), 0, std::sin(a)) * radius);
        }
    return best;
}

std::optional<AutoPlay::Plan> AutoPlay::DropOff(const Reading& r) {
    if (!r.ship) return std::nullopt;
    Vec3 ship = r.ship->position;
    auto edge = map_.Nearest(Vec3(ship.x, r.me.y, ship.z), 60.0f);
    if (!edge) return std::nullopt;
    Plan p;
    p.task = Task::Drop;
    p.goal = *edge;
    p.within = 0.25f;
    Vec3 on = ship - *edge;
    on.y = 0;
    p.onward = FlatLength(on) > 1e-3f ? on / FlatLength(on) : Vec3(0, 0, -1);
    if (!Route(r, p, 0.5f)) return std::nullopt;
    p.score = 1.0f;
    return p;
}

// ---------------------------------------------------------------- following a plan

bool AutoPlay::Arrived(const Reading& r, const Plan& p) const {
    switch (p.task) {
        case Task::Stand: return true;
        case Task::Chop:
            if (const SceneObject* t = p.object.get()) {
                // In reach and facing it: his axe reaches ahead of him only.
                Vec3 to = t->position() - r.me;
                to.y = 0;
                Vec3 ahead = r.ahead;
                ahead.y = 0;
                return FlatLength(to) <= kChopDistance + 0.08f && math::Angle(ahead, to) < 35.0f;
            }
            return true;
        case Task::Ship:
        case Task::Ladder: {
            const GameView::Target* target = p.task == Task::Ship ? r.ship : r.ladder;
            if (p.object && target && target->object == p.object && target->trigger)
                return InBox(*target->trigger, r.me, 0.35f);
            return true;
        }
        default: return FlatLength(p.goal - r.me) <= p.within;
    }
}

bool AutoPlay::StillValid(const Reading& r, const Plan& p) const {
    const GameView& view = *r.view;
    switch (p.task) {
        case Task::Stand: return false;
        // A tree still standing, a piece still lying there.
        case Task::Chop: return FindThing(view.trees, p.object) != nullptr;
        case Task::Pick: return FindThing(view.pieces, p.object) != nullptr && r.collected < r.need;
        case Task::Ship: return r.ship && !r.ship->complete && r.carried > 0;
        case Task::Ladder: return r.ladder && !r.ladder->complete && r.carried > 0;
        case Task::Arm: {
            const GameView::Trap* t = FindThing(*r.traps, p.object);
            return t && !t->armed && t->ready;
        }
        case Task::Bait: {
            const GameView::Trap* t = FindThing(*r.traps, p.object);
            return t && t->ready && r.now < p.until;
        }
        case Task::Lure:
        case Task::Flee: return !watch_.Hunters().empty();
        case Task::Hide: return !Arrived(r, p);
        case Task::Drop: return r.me.y > kSameGround;
    }
    return false;
}

void AutoPlay::Steer(const Reading& r, float dt) {
    Vec3 from = r.me;
    if (r.now < droppingUntil_) {
        Push(Vec2(plan_.onward.x, plan_.onward.z));
        return;
    }
    if (Arrived(r, plan_)) {
        if (plan_.task == Task::Drop) {
            droppingUntil_ = r.now + 1.0;
            Push(Vec2(plan_.onward.x, plan_.onward.z));
            return;
        }
        Release();
        return;
    }
    // The way's next corner; near the end, the goal itself (a trunk: he faces it as he stops).
    Vec3 aim = plan_.goal;
    const auto& corners = plan_.way.corners;
    for (size_t i = 1; i < corners.size(); ++i)
        if (FlatLength(corners[i] - from) > 0.4f) {
            aim = corners[i];
            break;
        }
    if (plan_.task == Task::Chop && plan_.object &&
        (FlatLength(plan_.goal - from) < 1.2f || FlatLength(plan_.object->position() - from) < kChopDistance + 0.3f))
        aim = plan_.object->position();
    Vec2 dir = math::Normalized(Flat(aim - from));
    if (dir == Vec2(0)) {
        Release();
        return;
    }
    // Pushing but hardly moving: something is in the way; walk aside for a while.
    float moved = glm::distance(Flat(from), Flat(lastPos_));
    lastPos_ = from;
    if (finger_ == Finger::Down) {
        if (sidestepTime_ > 0) {
            sidestepTime_ -= dt;
        } else if (moved < 0.01f) {
            stuckTime_ += dt;
            if (stuckTime_ > 0.4f) {
                stuckTime_ = 0;
                sidestepTime_ = 0.6f;
                sidestepSign_ = -sidestepSign_;
            }
        } else {
            stuckTime_ = 0;
        }
    }
    if (sidestepTime_ > 0) {
        float a = 75.0f * math::kDeg2Rad * sidestepSign_;
        dir = Vec2(dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a));
    }
    // Slower near the goal: at a run he turns in half a metre and would circle round a spot.
    float left = FlatLength(plan_.goal - from);
    if (plan_.task == Task::Chop && plan_.object) left = FlatLength(plan_.object->position() - from) - kChopDistance;
    Push(dir, std::max(0.3f, std::min(1.0f, left / 1.2f)));
}
