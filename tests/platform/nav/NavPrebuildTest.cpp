// Building a mesh ahead on another thread: the build asked for later answers as a fresh one, and a
// build still under way when its owner goes is waited for.
#include <gtest/gtest.h>

#include "platform/nav/NavPrebuild.h"

using namespace platform;

namespace {

NavGeometry Walled(float half, float wallZ) {
    NavGeometry g;
    g.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    g.triangles = {0, 2, 1, 0, 3, 2};
    g.obstacles.push_back(NavVolume{{{-1, -wallZ}, {1, -wallZ}, {1, wallZ}, {-1, wallZ}}, -2, 2});
    return g;
}

}  // namespace

TEST(NavPrebuild, TheMeshBuiltAheadIsTheOneABuildThenGives) {
    const NavGeometry g = Walled(10, 6.3f);
    NavBuildSettings s;
    s.edgeMargin = 0.45f;
    NavPrebuild ahead;
    ahead.Start(g, s);
    ahead.Start(Walled(10, 2.1f), s);  // while the first is under way, not started; else built beside the next
    ahead.WaitFor(g, s);
    NavMesh later;
    ASSERT_TRUE(later.Build(g, s).ok);
    // A build of its own (other cells and slope, the same on this flat ground).
    NavBuildSettings same = s;
    same.maxCells = 4000;
    same.agentMaxSlope = 44.0f;
    NavMesh fresh;
    ASSERT_TRUE(fresh.Build(g, same).ok);
    EXPECT_EQ(later.polygonCount(), fresh.polygonCount());
    NavPath a = later.FindPath({-3, 0, 0}, {3, 0, 0}), b = fresh.FindPath({-3, 0, 0}, {3, 0, 0});
    ASSERT_EQ(a.status, NavPath::Status::Complete);
    EXPECT_EQ(a.status, b.status);
    EXPECT_NEAR(a.length, b.length, 1e-4f);
    EXPECT_GT(a.length, 8.0f);  // round the wall
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_LT(glm::length(a.corners[i] - b.corners[i]), 1e-4f);

    // Its owner gone while it builds: waited for, nothing left running.
    {
        NavPrebuild gone;
        gone.Start(Walled(30, 4.7f), s);
    }
}
