#include "platform/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <mutex>

#include "platform/nav/NavMemory.h"

namespace platform {
namespace {

// Build sets this bit on each polygon and the query filter requires it; a polygon without it would
// be invisible to every search.
constexpr unsigned short kWalkFlag = 1;
// A longer path is cut to its first 512 polygons. Plan then sees that the last one is not the
// goal's and marks the route partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 32;
// Size of the search's node pool. When it runs out, Detour returns a path to the best polygon
// found so far instead of failing.
constexpr int kQueryNodes = 4096;

// Owns Recast's intermediate results, so each early return from Build releases whatever had been
// allocated by then.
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

// A copy of a compact heightfield as it is after its build (before distances and regions), or null.
rcCompactHeightfield* CopyGround(const rcCompactHeightfield& from) {
    rcCompactHeightfield* c = rcAllocCompactHeightfield();
    if (!c) return nullptr;
    c->width = from.width;
    c->height = from.height;
    c->spanCount = from.spanCount;
    c->walkableHeight = from.walkableHeight;
    c->walkableClimb = from.walkableClimb;
    c->borderSize = from.borderSize;
    c->maxDistance = from.maxDistance;
    c->maxRegions = from.maxRegions;
    rcVcopy(c->bmin, from.bmin);
    rcVcopy(c->bmax, from.bmax);
    c->cs = from.cs;
    c->ch = from.ch;
    const size_t cells = static_cast<size_t>(from.width) * static_cast<size_t>(from.height);
    const size_t spans = static_cast<size_t>(from.spanCount);
    c->cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * std::max<size_t>(cells, 1), RC_ALLOC_PERM));
    c->spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * std::max<size_t>(spans, 1), RC_ALLOC_PERM));
    c->areas = static_cast<unsigned char*>(rcAlloc(std::max<size_t>(spans, 1), RC_ALLOC_PERM));
    if (!c->cells || !c->spans || !c->areas) {
        rcFreeCompactHeightfield(c);
        return nullptr;
    }
    std::memcpy(c->cells, from.cells, sizeof(rcCompactCell) * cells);
    std::memcpy(c->spans, from.spans, sizeof(rcCompactSpan) * spans);
    std::memcpy(c->areas, from.areas, spans);
    return c;
}

// Built meshes, kept by the exact geometry and settings they came from: a level that is loaded
// again (a retry, a return to it) or a layout that comes back (a felled tree grown again) gets its
// mesh by copying the bytes instead of building it again. A cached mesh is the very one a build
// would make. Bounded in entries and bytes; the oldest goes first.
class BuiltMeshes {
public:
    static constexpr size_t kMaxEntries = 64;
    static constexpr size_t kMaxBytes = 32u << 20;

    // Into `k`, reusing its storage.
    static void Key(const NavGeometry& g, const NavBuildSettings& s, std::vector<unsigned char>& k) {
        k.clear();
        auto put = [&k](const void* p, size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            k.insert(k.end(), b, b + n);
        };
        const float settings[] = {s.cellSize,      s.cellHeight,    s.agentHeight, s.agentRadius,
                                  s.agentMaxClimb, s.agentMaxSlope, s.edgeMargin};
        put(settings, sizeof settings);
        const size_t counts[] = {g.vertices.size(), g.triangles.size(), g.obstacles.size(), static_cast<size_t>(s.maxCells)};
        put(counts, sizeof counts);
        put(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
        put(g.triangles.data(), g.triangles.size() * sizeof(int));
        for (const NavVolume& o : g.obstacles) {
            const float h[] = {o.yMin, o.yMax, static_cast<float>(o.outline.size())};
            put(h, sizeof h);
            put(o.outline.data(), o.outline.size() * sizeof(Vec2));
        }
    }

    struct Entry {
        std::vector<unsigned char> key, data;
        int polygons = 0;
        float cellSize = 0;
    };

    // A copy of the mesh data built from `key` (allocated with dtAlloc, for DT_TILE_FREE_DATA).
    bool Find(const std::vector<unsigned char>& key, unsigned char*& data, int& size, int& polygons, float& cellSize) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key) continue;
            data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(it->data.size()), DT_ALLOC_PERM));
            if (!data) return false;
            std::memcpy(data, it->data.data(), it->data.size());
            size = static_cast<int>(it->data.size());
            polygons = it->polygons;
            cellSize = it->cellSize;
            std::rotate(entries_.begin(), it, it + 1);  // the newest is found first next time
            return true;
        }
        return false;
    }

    void Keep(const std::vector<unsigned char>& key, const unsigned char* data, int size, int polygons, float cellSize) {
        const size_t bytes = key.size() + static_cast<size_t>(size);
        if (bytes > kMaxBytes / 4) return;  // one level must not crowd out the rest
        std::lock_guard lock(mutex_);
        while (!entries_.empty() && bytes_ + bytes > kMaxBytes) {
            bytes_ -= entries_.back().key.size() + entries_.back().data.size();
            entries_.pop_back();
        }
        // A new entry, or, when they are all taken, the oldest one with its lists' storage: to the front.
        if (entries_.size() < kMaxEntries) entries_.emplace_back();
        std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
        Entry& e = entries_.front();
        bytes_ -= e.key.size() + e.data.size();
        e.key.assign(key.begin(), key.end());
        e.data.assign(data, data + size);
        e.polygons = polygons;
        e.cellSize = cellSize;
        bytes_ += bytes;
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
    size_t bytes_ = 0;
};

BuiltMeshes& Built() {
    static BuiltMeshes built;
    return built;
}

// The walkable ground as voxels, before any obstacle is cut out of it, kept by what it was built
// from (the geometry and the parts of the build's settings it depends on): every mesh of a level
// starts from the same ground (the beasts' and the autopilot's, and each rebuild as trees fall or
// grow), so a build copies it instead of voxelising the ground again. A few grounds, the newest
// first; each is what a build of its key would make.
class KeptGrounds {
public:
    static constexpr size_t kMaxEntries = 4;

    // A copy of the ground built from `key`, or null.
    rcCompactHeightfield* Copy(const std::vector<unsigned char>& key) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key) continue;
            rcCompactHeightfield* c = CopyGround(*it->ground);
            if (it != entries_.begin()) std::rotate(entries_.begin(), it, it + 1);
            return c;
        }
        return nullptr;
    }

    void Keep(const std::vector<unsigned char>& key, const rcCompactHeightfield& ground) {
        rcCompactHeightfield* c = CopyGround(ground);
        if (!c) return;
        std::lock_guard lock(mutex_);
        if (entries_.size() < kMaxEntries) entries_.emplace_back();
        // The oldest (or the new one) to the front, its key's storage reused.
        std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
        entries_.front().key.assign(key.begin(), key.end());
        entries_.front().ground.reset(c);
    }

private:
    struct Free {
        void operator()(rcCompactHeightfield* c) const { rcFreeCompactHeightfield(c); }
    };
    using Ground = std::unique_ptr<rcCompactHeightfield, Free>;
    struct Entry {
        std::vector<unsigned char> key;
        Ground ground;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

KeptGrounds& Grounds() {
    static KeptGrounds grounds;
    return grounds;
}

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    uint32_t version = 1;
    int polygons = 0;
    float cellSize = 0;  // metres, as built
    float extents[3] = {2, 4, 2};
    // A build's working lists, kept for their storage: its keys, the vertices as Recast takes them,
    // an obstacle's outline.
    std::vector<unsigned char> key, groundKey;
    std::vector<float> verts;
    std::vector<float> poly;
    // FindPath's working lists (a search never runs inside another).
    mutable dtPolyRef pathPolys[kMaxPathPolys];
    mutable float pathCorners[kMaxPathPolys * 3];

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() {
        Free();
    }
    void Free() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
        cellSize = 0;
        Forget();
    }

    // The last search at the usual extents, kept: a caller that plans many ways from one place (the
    // autopilot weighing where to go) searches for that place once. The very same point gives the
    // very same answer; a new mesh forgets it.
    struct NearestMemo {
        bool valid = false;
        float p[3];
        float nearest[3];
        dtPolyRef ref = 0;
    };
    mutable NearestMemo memo[2];  // the newer first: a way's two ends
    void Forget() const { memo[0].valid = memo[1].valid = false; }

    // The polygon nearest to p and the nearest point on it.
    dtPolyRef Nearest(const float* p, float* nearest, const float* ext = nullptr) const {
        dtPolyRef ref = 0;
        if (!query) return 0;
        if (!ext)
            for (int i = 0; i < 2; ++i) {
                const NearestMemo& k = memo[i];
                if (!k.valid || k.p[0] != p[0] || k.p[1] != p[1] || k.p[2] != p[2]) continue;
                if (k.ref) dtVcopy(nearest, k.nearest);
                if (i == 1) std::swap(memo[0], memo[1]);
                return memo[0].ref;
            }
        if (dtStatusFailed(query->findNearestPoly(p, ext ? ext : extents, &filter, &ref, nearest))) ref = 0;
        if (!ext) {
            memo[1] = memo[0];
            NearestMemo& k = memo[0];
            k.valid = true;
            dtVcopy(k.p, p);
            if (ref) dtVcopy(k.nearest, nearest);
            k.ref = ref;
        }
        return ref;
    }

    // The polygons of a way from `from` towards `to` into path (at most kMaxPathPolys): its start
    // point on the mesh, the point it ends at (the goal's nearest point, or the closest point of the
    // last polygon reached) and whether it stops short. A goal off the mesh is looked for within a
    // wide search. 0 when there is no way.
    int SearchWay(Vec3 from, Vec3 to, dtPolyRef* path, float* start, float* target, dtPolyRef& startRef,
                  bool& partial) const {
        if (!query) return 0;
        float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z}, bn[3];
        startRef = Nearest(a, start);
        if (!startRef) return 0;
        dtPolyRef end = Nearest(b, bn);
        if (!end) {
            float wide[3] = {50, 50, 50};
            end = Nearest(b, bn, wide);
            if (!end) return 0;
        }
        int n = 0;
        dtStatus st = query->findPath(startRef, end, start, bn, &filter, path, &n, kMaxPathPolys);
        if (dtStatusFailed(st) || n == 0) return 0;
        dtVcopy(target, bn);
        partial = path[n - 1] != end || dtStatusDetail(st, DT_PARTIAL_RESULT);
        if (path[n - 1] != end) query->closestPointOnPoly(path[n - 1], bn, target, nullptr);
        return n;
    }
};

NavMesh::NavMesh() : impl_((nav_memory::Install(), std::make_unique<Impl>())) {}
NavMesh::~NavMesh() = default;

void NavMesh::Clear() {
    impl_->Free();
    ++impl_->version;
}

bool NavMesh::ready() const { return impl_->mesh != nullptr; }
uint32_t NavMesh::version() const { return impl_->version; }
int NavMesh::polygonCount() const { return impl_->polygons; }
float NavMesh::cellSize() const { return impl_->cellSize; }

Result NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s) {
    Clear();
    Result r;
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

    std::vector<unsigned char>& key = impl_->key;
    BuiltMeshes::Key(g, s, key);
    {
        unsigned char* data = nullptr;
        int dataSize = 0, polygons = 0;
        float cellSize = 0;
        if (Built().Find(key, data, dataSize, polygons, cellSize))
            return Start(data, dataSize, polygons, cellSize, s, r) ? r : fail(r.error);
    }

    std::vector<float>& verts = impl_->verts;
    verts.resize(static_cast<size_t>(nv) * 3);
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

    rcContext ctx(false);
    RecastParts p;
    // The ground depends on the grid, the slope and the agents' height and climb, not on their
    // radius or margin: the beasts' mesh and the autopilot's share it.
    std::vector<unsigned char>& groundKey = impl_->groundKey;
    groundKey.clear();
    {
        auto put = [&groundKey](const void* q, size_t n) {
            const auto* b = static_cast<const unsigned char*>(q);
            groundKey.insert(groundKey.end(), b, b + n);
        };
        const int grid[] = {cfg.width, cfg.height, cfg.walkableHeight, cfg.walkableClimb};
        const float space[] = {cfg.cs,      cfg.ch,      cfg.bmin[0], cfg.bmin[1], cfg.bmin[2],
                               cfg.bmax[0], cfg.bmax[1], cfg.bmax[2], cfg.walkableSlopeAngle};
        put(grid, sizeof grid);
        put(space, sizeof space);
        put(verts.data(), verts.size() * sizeof(float));
        put(g.triangles.data(), g.triangles.size() * sizeof(int));
    }
    p.chf = Grounds().Copy(groundKey);
    if (!p.chf) {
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
        Grounds().Keep(groundKey, *p.chf);
    }
    // The edges of the ground first, alone: agents keep the margin from them and the radius as well.
    // (The kept copy of the ground is the one before this, so that any margin can start from it.)
    if (s.edgeMargin > 0) {
        const int edgeCells = static_cast<int>(std::ceil(s.edgeMargin / cfg.cs));
        if (!rcErodeWalkableArea(&ctx, edgeCells, *p.chf)) return fail("eroding the edges of the ground failed");
    }
    // Obstacles are cut out before the erosion, so agents keep their radius from them too.
    for (const NavVolume& o : g.obstacles) {
        if (o.outline.size() < 3) continue;
        std::vector<float>& poly = impl_->poly;
        poly.clear();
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

    Built().Keep(key, data, dataSize, p.pmesh->npolys, cfg.cs);
    if (!Start(data, dataSize, p.pmesh->npolys, cfg.cs, s, r)) return fail(r.error);
    return r;
}

bool NavMesh::Start(unsigned char* data, int dataSize, int polygons, float cellSize, const NavBuildSettings& s,
                    Result& r) {
    Impl& m = *impl_;
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        m.Free();
        r.error = "the navigation mesh could not be set up";
        return false;
    }
    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, kQueryNodes))) {
        m.Free();
        r.error = "the navigation query could not be set up";
        return false;
    }
    m.polygons = polygons;
    m.cellSize = cellSize;
    m.extents[0] = m.extents[2] = std::max(2.0f, s.agentRadius * 4);
    m.extents[1] = std::max(4.0f, s.agentHeight * 2);
    r.ok = true;
    return true;
}

std::optional<Vec3> NavMesh::ClosestPoint(Vec3 p, Vec3 half) const {
    float pos[3] = {p.x, p.y, p.z}, ext[3] = {half.x, half.y, half.z}, out[3];
    // No value comes back both when no mesh is built and when the box of half size `half` touches
    // no polygon.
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
    // The same search as a route's plan (NavRoute::Plan), then the whole straight path.
    dtPolyRef* polys = m.pathPolys;
    float an[3], target[3];
    dtPolyRef start = 0;
    bool partial = false;
    const int npolys = m.SearchWay(from, to, polys, an, target, start, partial);
    if (npolys == 0) return false;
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

NavRoute::NavRoute() : impl_((nav_memory::Install(), std::make_unique<Impl>())) {}
NavRoute::~NavRoute() = default;

void NavRoute::Clear() {
    planned_ = false;
    partial_ = false;
    arrived_ = false;
    mesh_ = nullptr;
}

bool NavRoute::PlannedOn(const NavMesh& mesh) const {
    // The address alone would miss a rebuild of the same mesh, and the version alone could match a
    // different mesh.
    return planned_ && mesh_ == &mesh && meshVersion_ == mesh.version() && mesh.ready();
}

bool NavRoute::Plan(const NavMesh& mesh, Vec3 from, Vec3 goal) {
    Clear();
    const NavMesh::Impl& m = *mesh.impl_;
    dtPolyRef path[kMaxPathPolys];
    float an[3], target[3];
    dtPolyRef start = 0;
    const int npath = m.SearchWay(from, goal, path, an, target, start, partial_);
    if (npath == 0) return false;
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
    // findCorners drops corners practically at the current position, so an empty result means only
    // the end is left.
    if (n == 0) return end();
    return {corners[0], corners[1], corners[2]};
}

float NavRoute::RemainingDistance(const NavMesh& mesh) {
    // An outdated or unplanned route also gives 0, so 0 alone does not prove arrival.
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
    // The buffer filled before the end was reached. The rest is counted as a straight line, so the
    // total may fall short of the real distance.
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) total += Dist(prev, impl_->corridor.getTarget());
    return total;
}

// Moves up to `distance` along the corridor. With 3 to spend and a corner 2 away, the first leg
// uses 2 and the second goes 1 towards the next corner.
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
        // No division by zero: a d below 1e-4 has either left the loop or been replaced by the
        // distance to the second corner.
        dtVlerp(want, pos, next, step / d);
        float before[3];
        // `pos` points into the corridor and changes with movePosition, so the old position must
        // be copied to measure the move.
        dtVcopy(before, pos);
        c.movePosition(want, m.query, &m.filter);
        float moved = Dist(before, c.getPos());
        // Charges the intended step, not the distance covered, so sliding along an edge still uses
        // up the budget.
        left -= step;
        if (moved < step * 0.5f) break;  // blocked by the mesh edge: nothing more this step
        if (last && step >= d - 1e-5f) {
            // The mesh may have held the position back, so arrival is measured from where it
            // really ended up. If it is not within 0.01, a later call can try again.
            arrived_ = Dist(c.getPos(), c.getTarget()) < 0.01f;
            break;
        }
    }
    return position();
}

}  // namespace platform
