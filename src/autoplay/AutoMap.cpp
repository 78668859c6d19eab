#include "autoplay/AutoMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/NavSystem.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

// One number that changes when any walkable triangle or obstacle moves, comes or goes.
double Signature(const NavGeometry& g) {
    double s = static_cast<double>(g.vertices.size()) * 7.0 + static_cast<double>(g.obstacles.size()) * 13.0;
    int i = 0;
    for (const Vec3& v : g.vertices) s += (++i % 17 + 1) * (v.x * 1.31 + v.y * 2.17 + v.z * 3.73);
    for (const NavVolume& o : g.obstacles) {
        s += o.yMin * 0.7 + o.yMax * 1.9;
        for (const Vec2& p : o.outline) s += (++i % 19 + 1) * (p.x * 5.11 + p.y * 7.23);
    }
    return s;
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

namespace {

size_t HashOf(const std::array<uint32_t, 6>& k) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : k) h = (h ^ v) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace

template <class Value>
const Value* AutoMap::Kept<Value>::Find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    // Open addressing: the slots after the key's own, up to the first empty one.
    for (size_t i = HashOf(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        const Slot& s = slots_[i];
        if (!s.used) return nullptr;
        if (s.key == key) return &s.value;
    }
}

template <class Value>
void AutoMap::Kept<Value>::Keep(const Key& key, const Value& value) {
    if (slots_.empty()) slots_.resize(kSlots);
    if (used_ >= kSlots / 2) Clear();
    size_t i = HashOf(key) & (kSlots - 1);
    while (slots_[i].used && slots_[i].key != key) i = (i + 1) & (kSlots - 1);
    if (!slots_[i].used) ++used_;
    slots_[i].key = key;
    slots_[i].used = true;
    slots_[i].value = value;
}

template <class Value>
void AutoMap::Kept<Value>::Clear() {
    if (used_ == 0) return;
    for (Slot& s : slots_) s.used = false;
    used_ = 0;
}

void AutoMap::Forget() const {
    ways_.Clear();
    nearest_.Clear();
}

NavBuildSettings AutoMap::Settings() {
    NavBuildSettings s;
    if (World::HasCurrent())
        if (auto* scanner = World::Current().FindComponent<NavScanner>()) s = scanner->settings();
    s.agentRadius = kRadius;
    s.edgeMargin = 0;  // the beasts' long bodies keep off the shore; he walks right up to the ship
    return s;
}

void AutoMap::Ahead() {
    NavSystem* nav = NavSystem::Current();
    if (!nav) return;
    nav->GatherInto(ahead_);
    const double sig = Signature(ahead_);
    if (sig == aheadSignature_ && sig != aheadStarted_ && !ahead_.triangles.empty()) {
        aheadStarted_ = sig;
        prebuild_.Start(ahead_, Settings());
    }
    aheadSignature_ = sig;
}

bool AutoMap::StandsWithin(const ColliderGeometry& now, const ColliderGeometry& held, float tolerance) {
    if (now.kind != held.kind) return false;
    auto near = [tolerance](Vec3 a, Vec3 b) { return glm::distance(a, b) <= tolerance; };
    switch (now.kind) {
    case ShapeKind::Box:
        for (int i = 0; i < 8; ++i) {
            const Vec3 l((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            if (!near(now.center + now.rotation * (l * now.halfExtents), held.center + held.rotation * (l * held.halfExtents))) return false;
        }
        return true;
    case ShapeKind::Sphere:
        return near(now.center, held.center) && std::abs(now.radius - held.radius) <= tolerance;
    case ShapeKind::Capsule: {
        auto end = [](const ColliderGeometry& g, float side) {
            return g.center + g.rotation * Vec3(0, side * std::max(0.0f, g.height * 0.5f - g.radius), 0);
        };
        return near(end(now, 1), end(held, 1)) && near(end(now, -1), end(held, -1)) &&
               std::abs(now.radius - held.radius) <= tolerance;
    }
    }
    return false;
}

void AutoMap::Update(double now, const std::vector<ColliderGeometry>& blocks) {
    if (built_ && now - checkedAt_ < 0.5 && blocks.size() == blocks_) return;
    checkedAt_ = now;
    blocks_ = blocks.size();
    NavSystem* nav = NavSystem::Current();
    if (!nav) return;
    NavGeometry& g = geometry_;
    // The blocks' volumes at the end of the list are put aside before the ground is gathered anew
    // (which would free them) and filled in again, so a check allocates nothing.
    RemoveBlocks();
    nav->GatherInto(g);
    // An obstacle of the level's own came or went (a tree fell, or one starts to grow): the beasts'
    // mesh will be built anew too, once the tree's marker follows, and is started meanwhile on
    // another thread. (A tree growing changes its outline only: the beasts' mesh stays as it is.)
    if (built_ && g.obstacles.size() != groundObstacles_) nav->Prepare();
    groundObstacles_ = g.obstacles.size();
    // Blocks that stand where the map holds them are taken as it holds them: a standing net's sway
    // then makes no new map. When the map is built anew all the same, it takes them as they are.
    bool still = built_ && blocks.size() == held_.size();
    for (size_t i = 0; still && i < blocks.size(); ++i) still = StandsWithin(blocks[i], held_[i], kStill);
    AddBlocks(still ? held_ : blocks);
    double sig = Signature(g);
    if (built_ && sig == signature_) return;
    if (still) {
        RemoveBlocks();
        AddBlocks(blocks);
        sig = Signature(g);
    }
    held_.assign(blocks.begin(), blocks.end());
    signature_ = sig;
    built_ = true;
    ++builds_;
    Forget();
    if (g.triangles.empty()) {
        mesh_.Clear();
        return;
    }
    const NavBuildSettings s = Settings();
    // The map built ahead, if it is of this very ground, is waited for and then found made.
    prebuild_.WaitFor(g, s);
    Result r = mesh_.Build(g, s);
    if (!r.ok) log::Warn("autoplay: no map of the ground: ", r.error);
}

void AutoMap::AddBlocks(const std::vector<ColliderGeometry>& blocks) {
    if (blocks.empty()) return;
    float agentHeight = NavBuildSettings{}.agentHeight;
    if (World::HasCurrent())
        if (auto* scanner = World::Current().FindComponent<NavScanner>()) agentHeight = scanner->agentHeight;
    NavGeometry& g = geometry_;
    for (const ColliderGeometry& b : blocks) {
        if (spare_.empty()) {
            g.obstacles.emplace_back();
        } else {
            g.obstacles.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
        ObstacleVolume(b, agentHeight, g.obstacles.back());
    }
}

void AutoMap::RemoveBlocks() {
    NavGeometry& g = geometry_;
    for (size_t i = groundObstacles_; i < g.obstacles.size(); ++i) spare_.push_back(std::move(g.obstacles[i]));
    g.obstacles.resize(std::min(g.obstacles.size(), groundObstacles_));
}

std::optional<AutoMap::Way> AutoMap::Find(Vec3 from, Vec3 to) const {
    if (!mesh_.ready()) return std::nullopt;
    const Key key{Bits(from.x), Bits(from.y), Bits(from.z), Bits(to.x), Bits(to.y), Bits(to.z)};
    if (const std::optional<Way>* kept = ways_.Find(key)) return *kept;
    std::optional<Way> found;
    mesh_.FindPath(from, to, path_);
    if (path_.status != NavPath::Status::None && !path_.corners.empty()) {
        Way w;
        w.corners.assign(path_.corners.begin(), path_.corners.end());
        w.length = path_.length;
        w.partial = path_.status == NavPath::Status::Partial;
        found = w;
    }
    ways_.Keep(key, found);
    return found;
}

std::optional<Vec3> AutoMap::Nearest(Vec3 p, float reach) const {
    if (!mesh_.ready()) return std::nullopt;
    const Key key{Bits(p.x), Bits(p.y), Bits(p.z), Bits(reach), 0, 0};
    if (const std::optional<Vec3>* kept = nearest_.Find(key)) return *kept;
    std::optional<Vec3> found = mesh_.ClosestPoint(p, Vec3(reach, 0.5f, reach));
    nearest_.Keep(key, found);
    return found;
}

Vec3 AutoMap::Way::At(float metres) const {
    if (corners.empty()) return Vec3(0);
    for (size_t i = 1; i < corners.size(); ++i) {
        float d = glm::length(corners[i] - corners[i - 1]);
        if (metres <= d) return d > 1e-5f ? corners[i - 1] + (corners[i] - corners[i - 1]) * (metres / d) : corners[i];
        metres -= d;
    }
    return corners.back();
}
