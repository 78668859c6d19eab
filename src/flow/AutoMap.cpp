/*
 * Keeps a walkable map of the level built from the nav system's gathered geometry and answers path
 * queries on it. Update must run before Find or Nearest can return anything; it rebuilds the mesh
 * only when the geometry's signature changes. Find copies a path into a Way, whose At turns a
 * walked distance into a point.
 */
#include "flow/AutoMap.h"

#include "platform/core/Log.h"
#include "platform/nav/NavScanner.h"
#include "platform/nav/NavSystem.h"
#include "platform/scene/World.h"

using namespace platform;

namespace {

// One number that changes when any walkable triangle or obstacle moves, comes or goes.
double Signature(const NavGeometry& g) {
    double s = static_cast<double>(g.vertices.size()) * 7.0 + static_cast<double>(g.obstacles.size()) * 13.0;
    // The index runs on through both loops and varies the weights, so points trading places
    // normally change the sum too.
    int i = 0;
    for (const Vec3& v : g.vertices) s += (++i % 17 + 1) * (v.x * 1.31 + v.y * 2.17 + v.z * 3.73);
    for (const NavVolume& o : g.obstacles) {
        s += o.yMin * 0.7 + o.yMax * 1.9;
        for (const Vec2& p : o.outline) s += (++i % 19 + 1) * (p.x * 5.11 + p.y * 7.23);
    }
    return s;
}

}  // namespace

void AutoMap::Update(double now) {
    // The half-second limit starts only after a first gather; until then each call tries again.
    if (built_ && now - checkedAt_ < 0.5) return;
    checkedAt_ = now;
    NavSystem* nav = NavSystem::Current();
    if (!nav) return;
    NavGeometry g = nav->Gather();
    double sig = Signature(g);
    if (built_ && sig == signature_) return;
    signature_ = sig;
    // Set before the build, so empty geometry or a failed build is not retried until the signature
    // changes.
    built_ = true;
    if (g.triangles.empty()) {
        mesh_.Clear();
        return;
    }
    NavBuildSettings s;
    if (World::HasCurrent())
        if (auto* scanner = World::Current().FindComponent<NavScanner>()) s = scanner->settings();
    s.agentRadius = kRadius;
    s.edgeMargin = 0;  // the beasts' long bodies keep off the shore; he walks right up to the ship
    NavBuildResult r = mesh_.Build(g, s);
    if (!r.ok) log::Warn("autoplay: no map of the ground: ", r.error);
}

std::optional<AutoMap::Way> AutoMap::Find(Vec3 from, Vec3 to) const {
    if (!mesh_.ready()) return std::nullopt;
    NavPath p = mesh_.FindPath(from, to);
    if (p.status == NavPath::Status::None || p.corners.empty()) return std::nullopt;
    Way w;
    w.corners = std::move(p.corners);
    w.length = p.length;
    w.partial = p.status == NavPath::Status::Partial;
    return w;
}

std::optional<Vec3> AutoMap::Nearest(Vec3 p, float reach) const {
    if (!mesh_.ready()) return std::nullopt;
    return mesh_.ClosestPoint(p, Vec3(reach, 0.5f, reach));
}

Vec3 AutoMap::Way::At(float metres) const {
    if (corners.empty()) return Vec3(0);
    for (size_t i = 1; i < corners.size(); ++i) {
        float d = glm::length(corners[i] - corners[i - 1]);
        // With legs of 3 m and 4 m, At(5) leaves 2 m for the second leg and returns its midpoint.
        // The length check avoids dividing by zero on coinciding corners.
        if (metres <= d) return d > 1e-5f ? corners[i - 1] + (corners[i] - corners[i - 1]) * (metres / d) : corners[i];
        metres -= d;
    }
    return corners.back();
}
