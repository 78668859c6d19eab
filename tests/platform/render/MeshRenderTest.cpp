// Meshes built at run time, as the beasts' view cones are: a fan rebuilt every frame.
#include "RenderFixture.h"

#include <cmath>

#include "platform/core/Log.h"

namespace rendertest {
namespace {

// A flat fan around the origin from yaw -half to +half (degrees), as a view cone draws itself:
// vertex 0 at the origin, triangles (0, k, k + 1).
void BuildFan(Mesh& m, float radius, float half, int steps) {
    std::vector<Vec3> v{{0, 0, 0}};
    for (int i = 0; i <= steps; ++i) {
        float a = (-half + 2 * half * i / steps) * math::kDeg2Rad;
        v.push_back({radius * std::sin(a), 0, radius * std::cos(a)});
    }
    std::vector<int> t;
    for (int k = 1; k < static_cast<int>(v.size()) - 1; ++k) t.insert(t.end(), {0, k, k + 1});
    m.Clear();
    m.SetVertices(v);
    m.SetTriangles(t);
    m.RecalculateNormals();
}

TEST(Mesh, FanNormalsFaceUpAndItsFrontIsTheTop) {
    Mesh m("View Mesh");
    BuildFan(m, 5, 45, 10);
    ASSERT_EQ(m.normals().size(), m.vertexCount());
    for (Vec3 n : m.normals()) {
        EXPECT_NEAR(n.x, 0, 1e-5f);
        EXPECT_NEAR(n.y, 1, 1e-5f);
        EXPECT_NEAR(n.z, 0, 1e-5f);
    }
    EXPECT_EQ(m.triangleCount(), 10u);
    EXPECT_EQ(m.name(), "View Mesh");
}

TEST(Mesh, SharedVerticesGiveSmoothNormalsWeightedByArea) {
    // Two faces at right angles sharing an edge: the shared vertices lean half way between them;
    // a larger face pulls the mean towards itself.
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}});
    m.SetTriangles(std::vector<uint32_t>{0, 1, 2, 0, 3, 1});
    m.RecalculateNormals();
    Vec3 top = glm::normalize(glm::cross(Vec3(0, 0, 1), Vec3(1, 0, 0)));  // +y
    Vec3 side = glm::normalize(glm::cross(Vec3(0, -1, 0), Vec3(0, 0, 1)));  // -x
    EXPECT_NEAR(glm::dot(m.normals()[0], glm::normalize(top + side)), 1, 1e-5f);
    EXPECT_NEAR(glm::dot(m.normals()[2], top), 1, 1e-5f);
    EXPECT_NEAR(glm::dot(m.normals()[3], side), 1, 1e-5f);

    m.SetVertices({{0, 0, 0}, {0, 0, 3}, {3, 0, 0}, {0, -1, 0}});  // the top face now nine times larger
    m.SetTriangles(std::vector<uint32_t>{0, 1, 2, 0, 3, 1});
    m.RecalculateNormals();
    EXPECT_GT(glm::dot(m.normals()[0], top), glm::dot(m.normals()[0], side));
}

TEST(Mesh, BadTrianglesAreRefusedNotKept) {
    struct Case {
        const char* name;
        std::vector<int> triangles;
    } cases[] = {
        {"not a multiple of three", {0, 1}},
        {"a vertex that is not there", {0, 1, 7}},
        {"a negative number", {0, -1, 2}},
    };
    for (const Case& c : cases) {
        Mesh m("m");
        m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
        ASSERT_TRUE(m.SetTriangles(std::vector<int>{0, 1, 2}));
        LogCapture log;
        EXPECT_FALSE(m.SetTriangles(c.triangles)) << c.name;
        EXPECT_EQ(m.triangleCount(), 0u) << c.name;
        EXPECT_TRUE(log.Contains("mesh 'm'")) << c.name;
    }
}

// Assigning everything at once checks as the setters do, and a mesh assigned again and again (a view
// cone drawn every frame) holds exactly the latest shape.
TEST(Mesh, AssignReplacesTheWholeShapeWithTheSettersChecks) {
    Mesh m("m");
    const std::vector<Vec3> quad{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    const std::vector<Vec2> quadUvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_TRUE(m.Assign(quad, quadUvs, {0, 1, 2, 0, 2, 3}));
    m.RecalculateNormals();
    EXPECT_EQ(m.triangleCount(), 2u);
    EXPECT_EQ(m.normals().size(), 4u);
    EXPECT_EQ(m.boundsMax(), Vec3(1, 0, 1));
    uint32_t v = m.version();

    const std::vector<Vec3> tri{{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
    ASSERT_TRUE(m.Assign(tri, {}, {0, 1, 2}));
    EXPECT_GT(m.version(), v);
    EXPECT_EQ(m.vertexCount(), 3u);
    EXPECT_TRUE(m.uvs().empty());
    EXPECT_TRUE(m.normals().empty());  // dropped until recalculated
    EXPECT_EQ(m.triangleCount(), 1u);
    EXPECT_EQ(m.boundsMax(), Vec3(2, 0, 2));

    struct Case {
        const char* name;
        std::vector<Vec2> uvs;
        std::vector<uint32_t> triangles;
        bool ok;
        size_t uvCount, triangleCount;
    } cases[] = {
        {"texture coordinates of another count", {{0, 0}}, {0, 1, 2}, true, 0, 1},
        {"a vertex that is not there", {}, {0, 1, 5}, false, 0, 0},
        {"not a multiple of three", {}, {0, 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(m.Assign(tri, c.uvs, c.triangles), c.ok) << c.name;
        EXPECT_EQ(m.uvs().size(), c.uvCount) << c.name;
        EXPECT_EQ(m.triangleCount(), c.triangleCount) << c.name;
        EXPECT_EQ(m.vertexCount(), 3u) << c.name;
        EXPECT_TRUE(log.Contains("mesh 'm'")) << c.name;
    }
}

TEST(Mesh, FewerVerticesDropTrianglesThatNameTheGoneOnes) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}});
    m.SetTriangles(std::vector<int>{0, 1, 3});
    m.RecalculateNormals();
    LogCapture log;
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    EXPECT_EQ(m.triangleCount(), 0u);
    EXPECT_TRUE(m.normals().empty());  // of another count: dropped, not kept misaligned
    // The same count keeps the triangles.
    m.SetTriangles(std::vector<int>{0, 1, 2});
    m.SetVertices({{0, 0, 0}, {0, 0, 2}, {2, 0, 0}});
    EXPECT_EQ(m.triangleCount(), 1u);
    EXPECT_EQ(m.boundsMax(), Vec3(2, 0, 2));
}

TEST(Mesh, EveryChangeRaisesTheVersion) {
    Mesh m;
    uint32_t v = m.version();
    auto bumped = [&] {
        bool b = m.version() > v;
        v = m.version();
        return b;
    };
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    EXPECT_TRUE(bumped());
    m.SetTriangles(std::vector<int>{0, 1, 2});
    EXPECT_TRUE(bumped());
    m.RecalculateNormals();
    EXPECT_TRUE(bumped());
    m.Clear();
    EXPECT_TRUE(bumped());
}

TEST_F(RenderTest, RunTimeMeshRebuiltEachFrameIsDrawnAndLitFromAbove) {
    AddCamera({0, 8, 0}, {90, 0, 0});  // straight down: +z is up on the screen
    AddSun({90, 0, 0}, false);
    SceneObject* o = NewObject("View");
    auto mesh = std::make_shared<Mesh>("View Mesh");
    o->AddComponent<MeshFilter>()->SetMesh(mesh);
    o->AddComponent<MeshRenderer>()->sharedMaterial = Mat(Color(1, 1, 1, 1));

    BuildFan(*mesh, 3, 30, 8);
    Image img = Draw();
    Color inside = At(img, camera, {0, 0, 2});
    // Lit from straight above by a white sun: full light plus the sky's, so near white.
    EXPECT_GT(Luma(inside), 0.9f);
    ExpectColor(At(img, camera, {0, 0, -2}), camera->clearColor, 1.5f / 255, "behind the fan");

    // Rebuilt wider and turned round, as the cone follows its beast.
    BuildFan(*mesh, 3, 150, 30);
    img = Draw();
    EXPECT_GT(Luma(At(img, camera, {1.5f, 0, -1})), 0.9f);  // yaw 124
    EXPECT_GT(Luma(At(img, camera, {2, 0, 0})), 0.9f);
    ExpectColor(At(img, camera, {0, 0, -2}), camera->clearColor, 1.5f / 255, "yaw 180 is outside the cone");

    // Cleared: nothing drawn, nothing breaks.
    mesh->Clear();
    ExpectColor(Draw().GetPixel(kW / 2, kH / 2 + 30), camera->clearColor, 1.5f / 255, "cleared");
}

TEST_F(RenderTest, MeshWithNormalsPointingDownIsDarkUnderASunAbove) {
    // The renderer uses the mesh's own normals: a fan wound the other way (front facing down) and
    // drawn double-sided shows its back, lit by its flipped normal; one-sided it is not drawn.
    AddCamera({0, 8, 0}, {90, 0, 0});
    AddSun({90, 0, 0}, false);
    SceneObject* o = NewObject("Fan");
    auto mesh = std::make_shared<Mesh>("Fan");
    o->AddComponent<MeshFilter>()->SetMesh(mesh);
    auto material = Mat(Color(1, 1, 1, 1));
    o->AddComponent<MeshRenderer>()->sharedMaterial = material;
    mesh->SetVertices({{0, 0, 0}, {2, 0, 2}, {-2, 0, 2}});  // anticlockwise from above
    mesh->SetTriangles(std::vector<int>{0, 1, 2});
    mesh->RecalculateNormals();
    EXPECT_LT(mesh->normals()[0].y, -0.99f);
    ExpectColor(At(Draw(), camera, {0, 0, 1}), camera->clearColor, 1.5f / 255, "back face culled");
    material->doubleSided = true;
    EXPECT_GT(Luma(At(Draw(), camera, {0, 0, 1})), 0.9f);
}

}  // namespace
}  // namespace rendertest
