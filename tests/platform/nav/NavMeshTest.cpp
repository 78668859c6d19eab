// The navigation service on its own: building from plain geometry, paths and routes.
#include <gtest/gtest.h>

#include "platform/nav/NavMesh.h"

using namespace platform;

namespace {

// A flat square of ground, `half` metres each way, its top at y = 0, as two upward triangles.
void AddGround(NavGeometry& g, float half, float y = 0) {
    // Indices start at the current vertex count, so a second call adds another square without
    // pointing back into the first. On an empty g the triangles are 0, 2, 1 and 0, 3, 2.
    int b = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}});
    // The order within each triangle decides which way it faces. With b + 2 before b + 1 the
    // edges' cross product points to +y; swapped, the ground would face down.
    g.triangles.insert(g.triangles.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

// The corners run round the rectangle in the order of AddGround's vertices as long as x0 < x1 and
// z0 < z1. The heights -2 and 2 put the ground at y = 0 well inside the volume.
NavVolume Block(float x0, float z0, float x1, float z1) {
    return NavVolume{{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, -2, 2};
}

TEST(NavMeshBuild, FlatGroundGivesPathsThatKeepToTheGround) {
    NavGeometry g;
    AddGround(g, 10);
    NavMesh mesh;
    Result r = mesh.Build(g);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(mesh.polygonCount(), 0);
    NavPath p = mesh.FindPath({-5, 0, -5}, {5, 0, 5});
    ASSERT_EQ(p.status, NavPath::Status::Complete);
    EXPECT_NEAR(p.length, std::sqrt(200.0f), 0.05f);  // straight across
    for (Vec3 c : p.corners) EXPECT_NEAR(c.y, 0.0f, 0.06f);
    // The edge keeps the agent radius (0.4 m).
    auto edge = mesh.ClosestPoint({10, 0, 0});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x, 9.6f, 0.2f);
}

// With an edge margin agents keep farther from the ground's edges (a shore) than from obstacles: a
// long body walking up to the water keeps its head over the ground, and still squeezes between rocks.
TEST(NavMeshBuild, AnEdgeMarginKeepsAgentsFartherFromTheEdgesOnly) {
    NavGeometry g;
    AddGround(g, 10);
    g.obstacles.push_back(Block(-1, -1, 1, 1));  // a rock in the middle
    NavBuildSettings s;
    NavMesh mesh;
    // First without the margin, on the same mesh: a build kept from it must not stand in for the other.
    ASSERT_TRUE(mesh.Build(g, s).ok);
    auto plain = mesh.ClosestPoint({10, 0, 5});
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->x, 10 - 0.4f, 0.2f);
    s.edgeMargin = 0.6f;
    ASSERT_TRUE(mesh.Build(g, s).ok);
    auto edge = mesh.ClosestPoint({10, 0, 5});
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->x, 10 - 0.4f - 0.6f, 0.2f);
    auto rock = mesh.ClosestPoint({1.2f, 0, 0});
    ASSERT_TRUE(rock);
    EXPECT_NEAR(rock->x, 1 + 0.4f, 0.2f) << "the rock keeps the radius alone";
}

TEST(NavMeshBuild, PathsGoAroundObstacles) {
    NavGeometry g;
    AddGround(g, 10);
    g.obstacles.push_back(Block(-1, -6, 1, 6));  // a wall across the middle, open at both ends
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g).ok);
    NavPath p = mesh.FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(p.status, NavPath::Status::Complete);
    // Any way round must cross x = 0 at |z| of 6 or more, so each half is at least sqrt(25 + 36) =
    // 7.81 m, 15.6 m in all. Half a metre is left as slack.
    EXPECT_GT(p.length, 2 * std::sqrt(25.0f + 36.0f) - 0.5f);
    for (size_t i = 1; i < p.corners.size(); ++i) {
        // No leg crosses the wall's footprint.
        Vec3 a = p.corners[i - 1], b = p.corners[i];
        // Two corners can both be clear while the leg between them cuts through the wall, so each
        // leg is sampled at every 2% of its length.
        for (float t = 0; t <= 1; t += 0.02f) {
            Vec3 q = a + (b - a) * t;
            EXPECT_FALSE(std::abs(q.x) < 1.0f && std::abs(q.z) < 6.0f) << q.x << " " << q.z;
        }
    }
}

TEST(NavMeshBuild, UnreachableGoalGivesAPartialPath) {
    NavGeometry g;
    AddGround(g, 10);
    g.obstacles.push_back(Block(-1, -11, 1, 11));  // cuts the ground in two
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g).ok);
    NavPath p = mesh.FindPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(p.status, NavPath::Status::Partial);
    // The path has to end on the start's side, short of the wall's face at x = -1.
    EXPECT_LT(p.corners.back().x, -1.0f);
}

// A mesh rebuilt as the layout changes (the ground kept, obstacles coming and going, then the
// ground itself changed, then an earlier layout back), or built for other agents from the ground
// kept for the first (the beasts' and the autopilot's), answers as a mesh built fresh from that
// layout for those agents.
TEST(NavMeshBuild, ARebuiltMeshAnswersAsAFreshOneOfTheSameLayout) {
    NavGeometry open, walled, cut, small;
    AddGround(open, 10);
    walled = open;
    walled.obstacles.push_back(Block(-1, -6, 1, 6));
    cut = open;
    cut.obstacles.push_back(Block(-1, -11, 1, 11));
    AddGround(small, 4);
    NavBuildSettings beasts, him;
    beasts.edgeMargin = 0.6f;
    him.agentRadius = 0.3f;
    struct Step {
        const char* name;
        const NavGeometry* g;
        NavBuildSettings s;
    };
    const Step steps[] = {{"open", &open, {}},
                          {"walled", &walled, {}},
                          {"walled, for the beasts", &walled, beasts},
                          {"walled, for him", &walled, him},
                          {"cut", &cut, {}},
                          {"open again", &open, {}},
                          {"small", &small, {}},
                          {"small, for him", &small, him},
                          {"walled again", &walled, {}},
                          {"cut again, for the beasts", &cut, beasts}};
    NavMesh kept;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        ASSERT_TRUE(kept.Build(*st.g, st.s).ok);
        // The same cells and the same walkable ground on this small flat level, yet a build of its
        // own from a ground voxelised anew (kept meshes and grounds go by the settings too).
        NavMesh fresh;
        NavBuildSettings same = st.s;
        same.maxCells = 4000;
        same.agentMaxSlope = 44.0f;
        ASSERT_TRUE(fresh.Build(*st.g, same).ok);
        EXPECT_EQ(kept.polygonCount(), fresh.polygonCount());
        for (Vec3 from : {Vec3(-3, 0, 0), Vec3(-3, 0, 3)}) {
            NavPath a = kept.FindPath(from, {3, 0, 0}), b = fresh.FindPath(from, {3, 0, 0});
            EXPECT_EQ(a.status, b.status);
            EXPECT_NEAR(a.length, b.length, 1e-4f);
            ASSERT_EQ(a.corners.size(), b.corners.size());
            for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_LT(glm::length(a.corners[i] - b.corners[i]), 1e-4f);
        }
    }
}

TEST(NavMeshBuild, BadInputIsAnErrorNotACrash) {
    NavMesh mesh;
    NavGeometry empty;
    Result r = mesh.Build(empty);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("NavWalkable"), std::string::npos);
    EXPECT_FALSE(mesh.ready());
    EXPECT_EQ(mesh.FindPath({0, 0, 0}, {1, 0, 1}).status, NavPath::Status::None);

    NavGeometry bad;
    AddGround(bad, 5);
    bad.triangles.push_back(99);
    bad.triangles.push_back(0);
    bad.triangles.push_back(1);
    EXPECT_FALSE(mesh.Build(bad).ok);

    NavGeometry covered;
    AddGround(covered, 5);
    covered.obstacles.push_back(Block(-6, -6, 6, 6));
    r = mesh.Build(covered);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no walkable area"), std::string::npos);
}

TEST(NavMeshBuild, HugeLevelsGetCoarserCellsInsteadOfHanging) {
    NavGeometry g;
    AddGround(g, 2000);  // 4 km across
    NavMesh mesh;
    NavBuildSettings s;
    s.maxCells = 128;
    Result r = mesh.Build(g, s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(mesh.cellSize(), 4000.0f / 128);
    EXPECT_EQ(mesh.FindPath({-1000, 0, 0}, {1000, 0, 0}).status, NavPath::Status::Complete);
}

TEST(NavRouteWalk, WalksTheRouteAtTheAskedPaceAndArrives) {
    NavGeometry g;
    AddGround(g, 10);
    g.obstacles.push_back(Block(-1, -6, 1, 6));
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g).ok);
    NavRoute route;
    ASSERT_TRUE(route.Plan(mesh, {-5, 0, 0}, {5, 0, 0}));
    float total = route.RemainingDistance(mesh);
    EXPECT_NEAR(total, mesh.FindPath({-5, 0, 0}, {5, 0, 0}).length, 0.05f);
    Vec3 prev = route.position();
    float walked = 0;
    int steps = 0;
    // The way is about 17 m, some 170 steps of 0.1 m. The cap of 1000 ends the loop if the route
    // never arrives, and the check after it then fails.
    while (!route.arrived() && steps < 1000) {
        Vec3 p = route.Advance(mesh, 0.1f);
        walked += glm::length(p - prev);
        EXPECT_LE(glm::length(p - prev), 0.1f + 1e-3f);
        EXPECT_NEAR(p.y, 0.0f, 0.06f);
        EXPECT_FALSE(std::abs(p.x) < 1.0f && std::abs(p.z) < 6.0f);
        prev = p;
        ++steps;
    }
    EXPECT_TRUE(route.arrived());
    EXPECT_NEAR(route.position().x, 5.0f, 0.01f);
    // A step that rounds a corner is measured as a straight line, so the sum may come out slightly
    // under the route's length.
    EXPECT_NEAR(walked, total, 0.1f);
    EXPECT_NEAR(route.RemainingDistance(mesh), 0.0f, 0.01f);
    // A rebuilt mesh asks for a new plan.
    mesh.Build(g);
    // The geometry is the same as before; the rebuild alone is enough to make the plan stale.
    EXPECT_FALSE(route.PlannedOn(mesh));
}

}  // namespace
