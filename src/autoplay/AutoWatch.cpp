#include "autoplay/AutoWatch.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"

using namespace platform;

namespace {

float YawOf(Vec3 d) { return std::atan2(d.x, d.z) * math::kRad2Deg; }
// A local offset turned by a yaw.
Vec3 Turn(Vec3 v, float yaw) {
    float r = yaw * math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Beasts step onto the next waypoint within this of the current one (as they do).
constexpr float kWaypointReach = 0.2f;
// Sight rays fan out this far beside the point: hidden means hidden with his shoulders too.
constexpr float kShoulder = 0.35f;
// A squared distance beyond which the distance is surely not below kPersonalSpace (1.87 m > 1.8 m).
constexpr float kFarOfBody = 3.5f;
static_assert(AutoWatch::kPersonalSpace * AutoWatch::kPersonalSpace < kFarOfBody);

}  // namespace

Vec3 AutoWatch::DirOfYaw(float yaw) {
    float r = yaw * math::kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

Vec3 AutoWatch::EyeOf(const Beast& b, const Pose& pose) { return pose.position + Turn(b.eyeOffset, pose.yaw); }

void AutoWatch::Update(double now, const std::vector<GameView::Beast>& seen) {
    double dt = now - now_;
    now_ = now;
    // The same elements again, their lists keeping their storage.
    beasts_.resize(seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        const GameView::Beast& sb = seen[i];
        Beast& b = beasts_[i];
        b.seen = &sb;
        b.mode = Mode::Patrol;
        b.viewRadius = 5;
        b.halfAngle = 45;
        b.eyeOffset = Vec3(0);
        b.obstacles = 0;
        b.heldFor = 0;
        b.foretold = false;
        b.looked = false;
        b.position = sb.position;
        b.yaw = YawOf(sb.forward);
        if (sb.eyes) {
            b.viewRadius = sb.eyes->viewRadius;
            b.halfAngle = sb.eyes->viewAngle * 0.5f;
            b.obstacles = sb.eyes->obstacles;
            b.eyeOffset = sb.eyes->offset;
        }
        b.patrol.assign(sb.patrol.begin(), sb.patrol.end());
        b.heading = b.patrol.empty() ? 0 : std::clamp(sb.heading, 0, static_cast<int>(b.patrol.size()) - 1);
        b.mode = sb.mode;

        // How long the net has held it: the autopilot watches it being caught.
        const GameView::Thing& who = sb.object;
        auto it = std::find_if(held_.begin(), held_.end(), [&who](const Held& h) { return h.beast == who; });
        if (b.mode == Mode::Held) {
            if (it == held_.end()) {
                held_.push_back({who, now - std::min(dt, 0.1)});
                it = held_.end() - 1;
            }
            b.heldFor = static_cast<float>(now - it->since);
        } else if (it != held_.end()) {
            held_.erase(it);
        }
    }
    held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return !h.beast; }), held_.end());
    hunters_.clear();
    for (const Beast& b : beasts_)
        if (b.mode == Mode::Alert || b.mode == Mode::Chase) hunters_.push_back(&b);
}

const std::vector<AutoWatch::Pose>& AutoWatch::Beast::Future() const {
    if (!foretold) Foretell(*this);
    return future;
}

void AutoWatch::Foretell(const Beast& b) {
    b.foretold = true;
    b.future.clear();
    if (b.mode != Mode::Patrol && b.mode != Mode::Held) return;
    const GameView::Beast* bb = b.seen;
    const float speed = bb ? bb->speed : 2.0f;
    const float turnRate = bb ? bb->turnRate : 300.0f;
    const float holdLeft = b.mode == Mode::Held ? std::max(0.0f, (bb ? bb->holdSeconds : 10.0f) - b.heldFor) : 0.0f;
    Vec3 pos = b.position;
    float yaw = b.yaw;
    int idx = b.heading;
    const int n = static_cast<int>(b.patrol.size());
    const int steps = static_cast<int>(kHorizon / kStep) + 1;
    b.future.reserve(static_cast<size_t>(steps));
    for (int k = 0; k < steps; ++k) {
        float t = static_cast<float>(k) * kStep;
        bool held = t < holdLeft;
        b.future.push_back({pos, yaw, !held});
        if (held || n == 0) continue;
        float left = speed * kStep;
        for (int guard = 0; left > 1e-5f && guard < 2 * n + 2; ++guard) {
            Vec3 target = b.patrol[static_cast<size_t>(idx)];
            float d = math::DistanceXZ(pos, target);
            if (d < kWaypointReach) {
                if (n == 1) break;
                idx = (idx + 1) % n;
                continue;
            }
            Vec3 dir = Vec3(target.x - pos.x, 0, target.z - pos.z) / d;
            float step = std::min(left, d);
            pos += dir * step;
            left -= step;
            float delta = math::DeltaAngle(yaw, YawOf(dir));
            float maxTurn = turnRate * kStep;
            yaw += std::clamp(delta, -maxTurn, maxTurn);
        }
    }
}

void AutoWatch::LookAhead(const Beast& b) {
    b.looked = true;
    b.sights.clear();
    if (b.mode != Mode::Patrol && b.mode != Mode::Held) return;
    b.sights.reserve(static_cast<size_t>(kHorizon / kStep) + 2);
    // The very moments Scan visits: its t summed step by step the same way, up to the horizon.
    for (float t = 0; t <= kHorizon + 1e-4f; t += kStep) {
        Beast::Sight s;
        s.pose = PoseAt(b, t);
        s.eye = EyeOf(b, s.pose);
        s.gaze = DirOfYaw(s.pose.yaw);
        b.sights.push_back(s);
    }
}

AutoWatch::Pose AutoWatch::PoseAt(const Beast& b, float t) {
    if (b.Future().empty()) return {b.position, b.yaw, false};
    float f = std::max(0.0f, t) / kStep;
    size_t i = std::min(static_cast<size_t>(f), b.future.size() - 1);
    size_t j = std::min(i + 1, b.future.size() - 1);
    float a = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
    const Pose& p = b.future[i];
    const Pose& q = b.future[j];
    Pose r;
    r.position = p.position + (q.position - p.position) * a;
    r.yaw = p.yaw + math::DeltaAngle(p.yaw, q.yaw) * a;
    r.eyes = p.eyes && q.eyes;
    return r;
}

bool AutoWatch::SeesFrom(const Beast& b, const Pose& pose, Vec3 eye, Vec3 gaze, Vec3 point, float margin) const {
    // Nobody careful brushes past a beast, whichever way it looks or whatever holds it.
    if (math::DistanceXZ(pose.position, point) < kPersonalSpace) return true;
    if (!pose.eyes) return false;
    Vec3 flat(point.x - eye.x, 0, point.z - eye.z);
    float d = glm::length(flat);
    // The lumberjack's body is 0.3 m round: the cone meets it that much earlier.
    if (d > b.viewRadius + 0.3f + margin) return false;
    if (d > 0.9f + margin * 0.5f) {
        Vec3 dir = point - eye;
        float angle = math::Angle(gaze, dir);
        if (angle > b.halfAngle + kMarginAngle) return false;
    }
    // Hidden only where the drawn cone is cut off for him and for his shoulders.
    Vec3 side = d > 1e-4f ? Vec3(-flat.z, 0, flat.x) / d * kShoulder : Vec3(0);
    for (Vec3 p : {point, point + side, point - side}) {
        Vec3 ray = p - eye;
        float len = glm::length(ray);
        if (len < 1e-4f || !Physics::Raycast(eye, ray, len, b.obstacles)) return true;
    }
    return false;
}

bool AutoWatch::Seen(Vec3 point, float t) const {
    float margin = kMargin + kMarginPerSecond * t;
    for (const Beast& b : beasts_) {
        if (b.mode != Mode::Patrol && b.mode != Mode::Held) continue;
        Pose pose = PoseAt(b, t);
        if (SeesFrom(b, pose, EyeOf(b, pose), DirOfYaw(pose.yaw), point, margin)) return true;
    }
    return false;
}

template <class Danger>
void AutoWatch::Scan(const Walk& walk, float until, Danger&& danger) const {
    until = std::min(until, kHorizon);
    // Hunters follow him at their speed, after what is left of the alert.
    std::vector<Chaser>& chasers = chasers_;
    chasers.clear();
    for (const Beast& h : beasts_) {
        if (h.mode != Mode::Alert && h.mode != Mode::Chase) continue;
        const GameView::Beast* bb = h.seen;
        float waits = h.mode == Mode::Alert && bb ? bb->alertLeft : 0.0f;
        chasers.push_back({h.position, waits, bb ? bb->speed : 2.0f});
    }
    // The beasts whose cones search, in order, their sights worked out.
    std::vector<const Beast*>& watchers = watchers_;
    watchers.clear();
    for (const Beast& b : beasts_) {
        if (b.mode != Mode::Patrol && b.mode != Mode::Held) continue;
        if (!b.looked) LookAhead(b);
        watchers.push_back(&b);
    }
    // Nothing hunts and no cone searches: no moment of any walk is in danger.
    if (chasers.empty() && watchers.empty()) return;
    size_t k = 0;
    for (float t = 0; t <= until + 1e-4f; t += kStep, ++k) {
        Vec3 me = walk(t);
        bool hit = false;
        for (Chaser& c : chasers) {
            if (t >= c.waits) c.at = math::MoveTowards(c.at, Vec3(me.x, c.at.y, me.z), c.speed * kStep);
            hit = hit || math::DistanceXZ(c.at, me) < kHunterReach;
        }
        if (!hit) hit = SeenBy(watchers, me, k, t);
        if (hit && !danger(t)) return;
    }
}

float AutoWatch::FirstDanger(const Walk& walk, float until) const {
    float first = kNever;
    Scan(walk, until, [&](float t) {
        first = t;
        return false;
    });
    return first;
}

AutoWatch::Weight AutoWatch::Weigh(const Walk& walk, float until) const {
    Weight w;
    Scan(walk, until, [&](float t) {
        if (w.first == kNever) w.first = t;
        w.exposure += kStep;
        return true;
    });
    return w;
}

float AutoWatch::Exposure(const Walk& walk, float until) const {
    float seen = 0;
    Scan(walk, until, [&](float) {
        seen += kStep;
        return true;
    });
    return seen;
}

bool AutoWatch::SeenBy(const std::vector<const Beast*>& watchers, Vec3 point, size_t k, float t) const {
    const float margin = kMargin + kMarginPerSecond * t;
    for (const Beast* w : watchers) {
        const Beast& b = *w;
        if (k < b.sights.size()) {
            const Beast::Sight& s = b.sights[k];
            // Most beasts are far from most points: squared distances tell that without a root
            // (a root only grows with its square, so these bounds never answer otherwise than
            // SeesFrom would).
            const float px = s.pose.position.x - point.x, pz = s.pose.position.z - point.z;
            if (px * px + pz * pz > kFarOfBody) {  // beyond kPersonalSpace
                if (!s.pose.eyes) continue;
                const float fx = point.x - s.eye.x, fz = point.z - s.eye.z;
                const float reach = (b.viewRadius + 0.3f + margin) * 1.001f;
                if (fx * fx + fz * fz > reach * reach) continue;  // beyond the cone's radius
            }
            if (SeesFrom(b, s.pose, s.eye, s.gaze, point, margin)) return true;
        } else {
            Pose pose = PoseAt(b, t);
            if (SeesFrom(b, pose, EyeOf(b, pose), DirOfYaw(pose.yaw), point, margin)) return true;
        }
    }
    return false;
}
