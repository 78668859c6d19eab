#include "platform/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 32;
constexpr int kQueryNodes = 4096;

struct RecastParts {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

float Dist(const float* a, const float* b) { return dtVdist(a, b); }

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    uint32_t version = 1;
    int polygons = 0;
    float extents[3] = {2, 4, 2};
    // FindPath's working lists (a search never runs inside another).
    mutable dtPolyRef pathPolys[kMaxPathPolys];
    mutable float pathCorners[kMaxPathPolys * 3];

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Free(); }
    void Free() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }

    // The polygon nearest to p and the nearest point on it.
    dtPolyRef Nearest(const float* p, float* nearest, const float* ext = nullptr) const {
        dtPolyRef ref = 0;
        if (!query) return 0;
        if (dtStatusFailed(query->findNearestPoly(p, ext ? ext : extents, &filter, &ref, nearest))) return 0;
        return ref;
    }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

void NavMesh::Clear() {
    impl_->Free();
    ++impl_->version;
}

bool NavMesh::ready() const { return impl_->mesh != nullptr; }
uint32_t NavMesh::version() const { return impl_->version; }
int NavMesh::polygonCount() const { return impl_->polygons; }

NavBuildResult NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s) {
    Clear();
    NavBuildResult r;
    auto fail = [&](std::string why) {
        r.ok = false;
        r.error = std::move(why);
        return r;
    };
    const int nv = static_cast<int>(g.vertices.size());
    const int nt = static_cast<int>(g.triangles.size() / 3);
    if (nt == 0) return fail("no walkable ground: mark the ground's colliders walkable (NavWalkable)");
    for (int i : g.triangles)
        if (i < 0 || i >= nv) return fail("a triangle names vertex " + std::to_string(i) + " of " + std::to_string(nv));
    for (const Vec3& v : g.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return fail("walkable geometry has a vertex that is not a finite number");
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0 ||
        !(s.edgeMargin >= 0) || s.edgeMargin > 100)
        return fail("navigation settings must have cell sizes and agent height above 0 and an edge margin of 0 to 100 m");

    std::vector<float> verts(static_cast<size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        verts[i * 3 + 0] = g.vertices[i].x;
        verts[i * 3 + 1] = g.vertices[i].y;
        verts[i * 3 + 2] = g.vertices[i].z;
    }

    rcConfig cfg{};
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    for (int k = 0; k < 3; ++k) {
        cfg.bmin[k] -= 0.5f;
        cfg.bmax[k] += 0.5f;
    }
    cfg.bmax[1] += s.agentHeight;
    float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    int maxCells = std::clamp(s.maxCells, 16, 4096);
    cfg.cs = std::max(s.cellSize, extent / static_cast<float>(maxCells));
    cfg.ch = std::max(s.cellHeight, (cfg.bmax[1] - cfg.bmin[1]) / static_cast<float>(RC_SPAN_MAX_HEIGHT - 1));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 89.0f);
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    r.cellSize = cfg.cs;

    rcContext ctx(false);
    RecastParts p;
    p.hf = rcAllocHeightfield();
    if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for a " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " grid");
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, g.triangles.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, g.triangles.data(), areas.data(), nt, *p.hf, cfg.walkableClimb))
        return fail("the walkable geometry could not be rasterised");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);

    p.chf = rcAllocCompactHeightfield();
    if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf))
        return fail("the compact heightfield could not be built");
    // The edges of the ground first, alone: agents keep the margin from them and the radius as well.
    if (s.edgeMargin > 0) {
        const int edgeCells = static_cast<int>(std::ceil(s.edgeMargin / cfg.cs));
        if (!rcErodeWalkableArea(&ctx, edgeCells, *p.chf)) return fail("eroding the edges of the ground failed");
    }
    // Obstacles are cut out before the erosion, so agents keep their radius from them too.
    for (const NavVolume& o : g.obstacles) {
        if (o.outline.size() < 3) continue;
        std::vector<float> poly;
        for (Vec2 c : o.outline) {
            poly.push_back(c.x);
            poly.push_back(o.yMin);
            poly.push_back(c.y);
        }
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(o.outline.size()), o.yMin, o.yMax, RC_NULL_AREA, *p.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return fail("eroding the walkable area failed");
    if (!rcBuildDistanceField(&ctx, *p.chf)) return fail("the distance field could not be built");
    if (!rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions could not be built");
    p.cset = rcAllocContourSet();
    if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
        return fail("contours could not be built");
    p.pmesh = rcAllocPolyMesh();
    if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return fail("polygons could not be built");
    p.dmesh = rcAllocPolyMeshDetail();
    if (!p.dmesh || !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh))
        return fail("the detail mesh could not be built");
    if (p.pmesh->npolys == 0) return fail("no walkable area is left: the ground is too small, too steep or covered by obstacles");
    if (p.pmesh->nverts >= 0xffff) return fail("the level is too detailed for one mesh; raise cellSize");

    for (int i = 0; i < p.pmesh->npolys; ++i) {
        if (p.pmesh->areas[i] == RC_WALKABLE_AREA) p.pmesh->areas[i] = 0;
        p.pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("the navigation data could not be made");

    Impl& m = *impl_;
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        m.Free();
        return fail("the navigation mesh could not be set up");
    }
    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, kQueryNodes))) {
        m.Free();
        return fail("the navigation query could not be set up");
    }
    m.polygons = p.pmesh->npolys;
    m.extents[0] = m.extents[2] = std::max(2.0f, s.agentRadius * 4);
    m.extents[1] = std::max(4.0f, s.agentHeight * 2);
    r.ok = true;
    r.polygons = m.polygons;
    return r;
}

std::optional<Vec3> NavMesh::ClosestPoint(Vec3 p, Vec3 half) const {
    float pos[3] = {p.x, p.y, p.z}, ext[3] = {half.x, half.y, half.z}, out[3];
    if (!impl_->Nearest(pos, out, ext)) return std::nullopt;
    return Vec3(out[0], out[1], out[2]);
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to) const {
    NavPath out;
    FindPath(from, to, out);
    return out;
}

bool NavMesh::FindPath(Vec3 from, Vec3 to, NavPath& out) const {
    out.status = NavPath::Status::None;
    out.corners.clear();
    out.length = 0;
    const Impl& m = *impl_;
    if (!m.query) return false;
    // The same ends and search as a route's plan (NavRoute::Plan), then the whole straight path.
    float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z}, an[3], bn[3];
    dtPolyRef start = m.Nearest(a, an);
    if (!start) return false;
    dtPolyRef end = m.Nearest(b, bn);
    if (!end) {
        float wide[3] = {50, 50, 50};
        end = m.Nearest(b, bn, wide);
        if (!end) return false;
    }
    dtPolyRef* polys = m.pathPolys;
    int npolys = 0;
    dtStatus st = m.query->findPath(start, end, an, bn, &m.filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    float target[3];
    dtVcopy(target, bn);
    const bool partial = polys[npolys - 1] != end || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (polys[npolys - 1] != end) m.query->closestPointOnPoly(polys[npolys - 1], bn, target, nullptr);
    out.status = partial ? NavPath::Status::Partial : NavPath::Status::Complete;
    Vec3 prev(an[0], an[1], an[2]);
    out.corners.push_back(prev);
    float* corners = m.pathCorners;
    int ncorners = 0;
    m.query->findStraightPath(an, target, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxPathPolys);
    for (int i = 1; i < ncorners; ++i) {
        Vec3 c(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        out.length += glm::length(c - prev);
        out.corners.push_back(c);
        prev = c;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------

struct NavRoute::Impl {
    dtPathCorridor corridor;
    Impl() { corridor.init(kMaxPathPolys); }
};

NavRoute::NavRoute() : impl_(std::make_unique<Impl>()) {}
NavRoute::~NavRoute() = default;

void NavRoute::Clear() {
    planned_ = false;
    partial_ = false;
    arrived_ = false;
    mesh_ = nullptr;
}

bool NavRoute::PlannedOn(const NavMesh& mesh) const {
    return planned_ && mesh_ == &mesh && meshVersion_ == mesh.version() && mesh.ready();
}

bool NavRoute::Plan(const NavMesh& mesh, Vec3 from, Vec3 goal) {
    Clear();
    const NavMesh::Impl& m = *mesh.impl_;
    if (!m.query) return false;
    float a[3] = {from.x, from.y, from.z}, b[3] = {goal.x, goal.y, goal.z}, an[3], bn[3];
    dtPolyRef start = m.Nearest(a, an);
    if (!start) return false;
    dtPolyRef end = m.Nearest(b, bn);
    if (!end) {
        // The goal is off the mesh: head for the mesh point nearest to it within a wide search.
        float wide[3] = {50, 50, 50};
        end = m.Nearest(b, bn, wide);
        if (!end) return false;
    }
    dtPolyRef path[kMaxPathPolys];
    int npath = 0;
    dtStatus st = m.query->findPath(start, end, an, bn, &m.filter, path, &npath, kMaxPathPolys);
    if (dtStatusFailed(st) || npath == 0) return false;
    float target[3];
    dtVcopy(target, bn);
    partial_ = path[npath - 1] != end || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (path[npath - 1] != end) m.query->closestPointOnPoly(path[npath - 1], bn, target, nullptr);
    impl_->corridor.reset(start, an);
    impl_->corridor.setCorridor(target, path, npath);
    planned_ = true;
    arrived_ = Dist(an, target) < 1e-3f;
    mesh_ = &mesh;
    meshVersion_ = mesh.version();
    return true;
}

Vec3 NavRoute::position() const {
    const float* p = impl_->corridor.getPos();
    return {p[0], p[1], p[2]};
}

Vec3 NavRoute::end() const {
    const float* p = impl_->corridor.getTarget();
    return {p[0], p[1], p[2]};
}

Vec3 NavRoute::NextCorner(const NavMesh& mesh) {
    if (!PlannedOn(mesh)) return position();
    const NavMesh::Impl& m = *mesh.impl_;
    float corners[3 * 4];
    unsigned char flags[4];
    dtPolyRef polys[4];
    int n = impl_->corridor.findCorners(corners, flags, polys, 4, m.query, &m.filter);
    if (n == 0) return end();
    return {corners[0], corners[1], corners[2]};
}

float NavRoute::RemainingDistance(const NavMesh& mesh) {
    if (!PlannedOn(mesh)) return 0;
    const NavMesh::Impl& m = *mesh.impl_;
    float corners[3 * kMaxCorners];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = impl_->corridor.findCorners(corners, flags, polys, kMaxCorners, m.query, &m.filter);
    const float* prev = impl_->corridor.getPos();
    float total = 0;
    for (int i = 0; i < n; ++i) {
        total += Dist(prev, &corners[i * 3]);
        prev = &corners[i * 3];
    }
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) total += Dist(prev, impl_->corridor.getTarget());
    return total;
}

Vec3 NavRoute::Advance(const NavMesh& mesh, float distance) {
    if (!PlannedOn(mesh) || arrived_ || !(distance > 0)) return position();
    const NavMesh::Impl& m = *mesh.impl_;
    dtPathCorridor& c = impl_->corridor;
    float left = distance;
    // A step may pass corners: spend what is left of it on the next leg (a few legs at most).
    for (int leg = 0; leg < 8 && left > 1e-6f; ++leg) {
        float corners[3 * 2];
        unsigned char flags[2];
        dtPolyRef polys[2];
        int n = c.findCorners(corners, flags, polys, 2, m.query, &m.filter);
        const float* pos = c.getPos();
        const float* next = n > 0 ? &corners[0] : c.getTarget();
        float d = Dist(pos, next);
        bool last = n == 0 || (flags[0] & DT_STRAIGHTPATH_END);
        if (d < 1e-4f) {
            if (last) {
                arrived_ = true;
                break;
            }
            // A corner reached exactly: move a hair on so the corridor lets go of it.
            if (n < 2) break;
            next = &corners[3];
            d = Dist(pos, next);
            if (d < 1e-4f) break;
        }
        float step = std::min(left, d);
        float want[3];
        dtVlerp(want, pos, next, step / d);
        float before[3];
        dtVcopy(before, pos);
        c.movePosition(want, m.query, &m.filter);
        float moved = Dist(before, c.getPos());
        left -= step;
        if (moved < step * 0.5f) break;  // blocked by the mesh edge: nothing more this step
        if (last && step >= d - 1e-5f) {
            arrived_ = Dist(c.getPos(), c.getTarget()) < 0.01f;
            break;
        }
    }
    return position();
}

}  // namespace platform
