#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

NavSystem* g_current = nullptr;

// Corners of a collider's box: sphere and capsule stand in as the box around them.
void BoxCorners(const ColliderGeometry& g, Vec3 out[8]) {
    Vec3 h = g.halfExtents;
    if (g.kind == ShapeKind::Sphere) h = Vec3(g.radius);
    // A capsule shorter than its diameter still reaches one radius up and down: radius 0.5 and
    // height 0.6 give a half height of 0.5, not 0.3.
    if (g.kind == ShapeKind::Capsule) h = Vec3(g.radius, std::max(g.height * 0.5f, g.radius), g.radius);
    // Bits 0, 1 and 2 of the index pick the +x, +y and +z side, so corner 5 is (+x, -y, +z). The
    // face table in AddWalkable() depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 l((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        out[i] = g.center + g.rotation * l;
    }
}

void AddWalkable(const ColliderGeometry& g, NavGeometry& out) {
    Vec3 c[8];
    BoxCorners(g, c);
    int base = static_cast<int>(out.vertices.size());
    for (Vec3 v : c) out.vertices.push_back(v);
    // The six faces as corner quads; each triangle is turned to face outwards, which is what
    // tells the builder which faces look up.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto& f : faces) {
        Vec3 faceCenter = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
        Vec3 outward = faceCenter - g.center;
        for (int t = 0; t < 2; ++t) {
            int a = f[0], b = f[1 + t], d = f[2 + t];
            // Each face in the table is wound inwards, so the test below swaps two corners to turn
            // it. On the top, corners 2, 3, 7 have edges along +x and +x+z whose cross product
            // points down, and the swap gives 2, 7, 3.
            Vec3 n = glm::cross(c[b] - c[a], c[d] - c[a]);
            if (glm::dot(n, outward) < 0) std::swap(b, d);
            out.triangles.insert(out.triangles.end(), {base + a, base + b, base + d});
        }
    }
}

// The convex hull of `p` (which it sorts) into `h`, without a list of its own.
void ConvexHull(std::vector<Vec2>& p, std::vector<Vec2>& h) {
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) {
        h.assign(p.begin(), p.end());
        return;
    }
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    h.assign(2 * p.size(), Vec2(0));
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
}

// The obstacle of a collider's shape into `v` (its outline's storage reused).
void FillObstacle(const ColliderGeometry& g, float agentHeight, NavVolume& v) {
    static thread_local std::vector<Vec2> pts;  // kept for its storage
    pts.clear();
    v.yMin = 1e30f;
    v.yMax = -1e30f;
    auto circle = [&](Vec3 at, float r) {
        for (int i = 0; i < 16; ++i) {
            float a = static_cast<float>(i) * (2 * math::kPi / 16);
            // The polygon sits outside the circle (its edges touch it), so the cut is never short.
            float rr = r / std::cos(math::kPi / 16);
            pts.emplace_back(at.x + rr * std::cos(a), at.z + rr * std::sin(a));
        }
        v.yMin = std::min(v.yMin, at.y - r);
        v.yMax = std::max(v.yMax, at.y + r);
    };
    if (g.kind == ShapeKind::Box) {
        Vec3 c[8];
        BoxCorners(g, c);
        for (Vec3 p : c) {
            pts.emplace_back(p.x, p.z);
            v.yMin = std::min(v.yMin, p.y);
            v.yMax = std::max(v.yMax, p.y);
        }
    } else if (g.kind == ShapeKind::Sphere) {
        circle(g.center, g.radius);
    } else {
        Vec3 axis = g.rotation * Vec3(0, 1, 0);
        float half = std::max(0.0f, g.height * 0.5f - g.radius);
        circle(g.center + axis * half, g.radius);
        circle(g.center - axis * half, g.radius);
    }
    ConvexHull(pts, v.outline);
    // Ground up to an agent's height below the obstacle is blocked too: an agent would not fit.
    v.yMin -= agentHeight;
}

// Adds the obstacle as out.obstacles[used] (an element already there is reused with its outline's
// storage) and counts it.
void AddObstacle(const ColliderGeometry& g, float agentHeight, NavGeometry& out, size_t& used) {
    if (used == out.obstacles.size()) out.obstacles.emplace_back();
    FillObstacle(g, agentHeight, out.obstacles[used++]);
}

}  // namespace

void ObstacleVolume(const ColliderGeometry& shape, float agentHeight, NavVolume& v) { FillObstacle(shape, agentHeight, v); }

NavMarker::~NavMarker() {
    if (system_) system_->RemoveMarker(this);
}

void NavMarker::OnEnable() {
    // The system is remembered so that leaving goes to the one joined, even if another has become
    // current since.
    system_ = NavSystem::Current();
    if (system_) system_->AddMarker(this);
}

void NavMarker::OnDisable() {
    if (system_) system_->RemoveMarker(this);
    system_ = nullptr;
}

void NavSystem::AddMarker(NavMarker* m) {
    markers_.push_back(m);
    dirty_ = true;
}

void NavSystem::RemoveMarker(NavMarker* m) {
    markers_.erase(std::remove(markers_.begin(), markers_.end(), m), markers_.end());
    dirty_ = true;
}

NavSystem::NavSystem(Engine& engine) : engine_(engine) {
    previous_ = g_current;
    g_current = this;
    engine.world().AddListener(this);
}

NavSystem::~NavSystem() {
    prebuild_.Wait();
    // Markers outlive the system only when the Engine goes; they must not call back then.
    for (NavMarker* m : markers_) m->Forget();
    if (g_current == this) g_current = previous_;
}

NavSystem* NavSystem::Current() { return g_current; }

NavMesh& NavSystem::Mesh() {
    wanted_ = true;
    if (dirty_) Rebuild();
    return mesh_;
}

void NavSystem::Prepare() {
    if (!wanted_) return;
    GatherInto(gathered_);
    if (!gathered_.triangles.empty()) prebuild_.Start(gathered_, settings());
}

NavGeometry NavSystem::Gather() const {
    NavGeometry g;
    GatherInto(g);
    return g;
}

void NavSystem::GatherInto(NavGeometry& g) const {
    g.vertices.clear();
    g.triangles.clear();
    size_t obstacles = 0;
    float agentHeight = NavBuildSettings{}.agentHeight;
    if (auto* scanner = engine_.world().FindComponent<NavScanner>()) agentHeight = scanner->agentHeight;
    for (NavMarker* m : markers_) {
        if (!m->isActiveAndEnabled()) continue;
        bool walkable = dynamic_cast<NavWalkable*>(m) != nullptr;
        for (Collider* c : m->object().Each<Collider>()) {
            if (!c->isActiveAndEnabled()) continue;
            if (walkable)
                AddWalkable(c->worldGeometry(), g);
            else
                AddObstacle(c->worldGeometry(), agentHeight, g, obstacles);
        }
    }
    g.obstacles.resize(obstacles);
}

NavBuildSettings NavSystem::settings() const {
    if (auto* scanner = engine_.world().FindComponent<NavScanner>()) return scanner->settings();
    return {};
}

Result NavSystem::Rebuild() { return Rebuild(settings()); }

Result NavSystem::Rebuild(const NavBuildSettings& settings) {
    dirty_ = false;
    ++builds_;
    NavGeometry& g = gathered_;
    GatherInto(g);
    // A build of this very geometry started ahead is waited for: its mesh is then found made.
    prebuild_.WaitFor(g, settings);
    if (g.triangles.empty()) {
        mesh_.Clear();
        if (!warnedEmpty_) log::Warn("navigation: no collider is marked NavWalkable; path agents stand still");
        warnedEmpty_ = true;
        return Result::Fail("no walkable ground: mark the ground's colliders walkable (NavWalkable)");
    }
    warnedEmpty_ = false;
    Result r = mesh_.Build(g, settings);
    if (!r.ok) log::Error("navigation mesh: ", r.error);
    return r;
}

// ---------------------------------------------------------------- scanner

NavBuildSettings NavScanner::settings() const {
    NavBuildSettings s;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.agentHeight = agentHeight;
    s.agentRadius = agentRadius;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.edgeMargin = edgeMargin;
    return s;
}

bool NavScanner::Scan() {
    NavSystem* n = NavSystem::Current();
    if (!n) return false;
    last_ = n->Rebuild(settings());
    return last_.ok;
}

}  // namespace platform

AXE_ENGINE_SYSTEM(Navigation, 110, platform::NavSystem);
AXE_COMPONENT_NAMED(platform::NavWalkable, NavWalkable);
AXE_COMPONENT_NAMED(platform::NavObstacle, NavObstacle);
AXE_COMPONENT_NAMED(platform::NavScanner, NavScanner);
