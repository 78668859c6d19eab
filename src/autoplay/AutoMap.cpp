#include "autoplay/AutoMap.h"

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

void AutoMap::Update(double now, const std::vector<ColliderGeometry>& blocks) {
    if (built_ && now - checkedAt_ < 0.5 && blocks.size() == blocks_) return;
    checkedAt_ = now;
    blocks_ = blocks.size();
    NavSystem* nav = NavSystem::Current();
    if (!nav) return;
    NavGeometry& g = geometry_;
    nav->GatherInto(g);
    // An obstacle of the level's own came or went (a tree fell, or one starts to grow): the beasts'
    // mesh will be built anew too, once the tree's marker follows, and is started meanwhile on
    // another thread. (A tree growing changes its outline only: the beasts' mesh stays as it is.)
    if (built_ && g.obstacles.size() != groundObstacles_) nav->Prepare();
    groundObstacles_ = g.obstacles.size();
    if (!blocks.empty()) {
        float agentHeight = NavBuildSettings{}.agentHeight;
        if (World::HasCurrent())
            if (auto* scanner = World::Current().FindComponent<NavScanner>()) agentHeight = scanner->agentHeight;
        for (const ColliderGeometry& b : blocks) g.obstacles.push_back(ObstacleVolume(b, agentHeight));
    }
    double sig = Signature(g);
    if (built_ && sig == signature_) return;
    signature_ = sig;
    built_ = true;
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
