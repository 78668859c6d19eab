// The view cone: what a search sees, when it searches, and the mesh of the visible cone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "beasts/FieldOfView.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"

using namespace platform;

namespace {

LayerSet Layer(const char* name) { return LayerSet{Layers::GetMask({name})}; }

class ViewCone : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* o = NewObject("ViewArea");
        o->SetPosition({0, 0.1f, 0});
        auto* filter = o->AddComponent<MeshFilter>();
        fov = o->AddComponent<FieldOfView>();
        fov->viewRadius = 5;
        fov->viewAngle = 90;
        fov->meshResolution = 0.25f;  // 22.5 rays: 22 steps, the half going to the even neighbour
        fov->edgeResolveIterations = 4;
        fov->edgeDstThreshold = 0.5f;
        fov->targetMask = Layer("Player");
        fov->obstacleMask = LayerSet{Layers::GetMask({"Obstacle", "Tree"})};
        fov->viewMeshFilter = filter;
    }

    // A body to be seen: a small sphere whose object stands at `at`.
    SceneObject* Body(Vec3 at, const char* layer = "Player") {
        SceneObject* o = NewObject("PlayerBody");
        o->SetLayer(Layers::NameToLayer(layer));
        o->SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(0.3f);
        return o;
    }
    // A box standing on the ground from (x0, z0) to (x1, z1), 2 m high.
    SceneObject* Wall(float x0, float z0, float x1, float z1, const char* layer = "Obstacle") {
        SceneObject* o = NewObject("Wall");
        o->SetLayer(Layers::NameToLayer(layer));
        o->SetPosition({(x0 + x1) / 2, 1, (z0 + z1) / 2});
        o->AddComponent<BoxCollider>()->SetSize({x1 - x0, 2, z1 - z0});
        return o;
    }
    bool Sees(SceneObject* target) {
        fov->FindVisibleTargets();
        for (auto& t : fov->visibleTargets)
            if (t.get() == target) return true;
        return false;
    }
    const Mesh& Drawn() {
        fov->DrawFieldOfView();
        return *fov->viewMesh;
    }
    // Yaw of a mesh vertex around the sensor, degrees.
    static float YawOf(Vec3 v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }

    Engine engine;
    FieldOfView* fov = nullptr;
};

TEST_F(ViewCone, SeesBodiesInsideTheConeThatNothingHides) {
    engine.RunFrame(0.02f);
    struct Case {
        const char* what;
        Vec3 at;
        const char* layer;
        bool seen;
    } cases[] = {
        {"straight ahead", {0, 0, 3}, "Player", true},
        {"to the side, inside", {2.5f, 0, 3}, "Player", true},
        {"beside the sensor, outside the cone", {3, 0, 0.5f}, "Player", false},
        {"behind", {0, 0, -2}, "Player", false},
        {"beyond the reach", {0, 0, 6}, "Player", false},
        // Straight ahead on the ground plan, but 55 degrees up in space: outside a 90-degree cone.
        {"above the sensor", {0, 2.9f, 2}, "Player", false},
        {"a little above, still inside", {0, 1, 3}, "Player", true},
        {"on a layer the cone does not look for", {0, 0, 3}, "Wood", false},
    };
    for (const Case& c : cases) {
        SceneObject* b = Body(c.at, c.layer);
        EXPECT_EQ(Sees(b), c.seen) << c.what;
        b->SetActive(false);
    }
}

TEST_F(ViewCone, ATargetAtExactlyHalfTheAngleIsNotSeen) {
    engine.RunFrame(0.02f);
    SceneObject* b = Body({2, 0, 2.5f});
    const float half = math::Angle(fov->object().forward(), math::Normalized(b->position() - fov->object().position()));
    fov->viewAngle = 2 * half;
    EXPECT_FALSE(Sees(b));
    fov->viewAngle = 2 * half + 0.01f;
    EXPECT_TRUE(Sees(b));
}

TEST_F(ViewCone, ObstaclesHideOnlyOnTheirLayers) {
    engine.RunFrame(0.02f);
    SceneObject* b = Body({0, 0, 4});
    SceneObject* wall = Wall(-1, 2, 1, 2.5f);
    EXPECT_FALSE(Sees(b));
    wall->SetLayer(Layers::NameToLayer("Tree"));
    EXPECT_FALSE(Sees(b));
    wall->SetLayer(Layers::NameToLayer("Wood"));
    EXPECT_TRUE(Sees(b));
    // A wall beyond the body hides nothing.
    wall->SetLayer(Layers::NameToLayer("Obstacle"));
    wall->SetPosition({0, 1, 4.8f});
    EXPECT_TRUE(Sees(b));
}

TEST_F(ViewCone, SearchesEveryPeriodFromOnePeriodAfterTheStartUntilStopped) {
    SceneObject* b = Body({0, 0, 3});
    engine.RunFrame(0.02f);  // first frame: the search routine starts
    engine.RunFrames(9, 0.02f);
    EXPECT_TRUE(fov->visibleTargets.empty()) << "searched before one period had passed";
    engine.RunFrames(2, 0.02f);
    ASSERT_EQ(fov->visibleTargets.size(), 1u);
    EXPECT_EQ(fov->visibleTargets[0].get(), b);

    // Each search starts afresh: a body that has left is dropped at the next one.
    b->SetPosition({0, 0, -3});
    engine.RunFrames(11, 0.02f);
    EXPECT_TRUE(fov->visibleTargets.empty());

    b->SetPosition({0, 0, 3});
    fov->StopDetection();
    EXPECT_FALSE(fov->detecting());
    engine.RunFrames(30, 0.02f);
    EXPECT_TRUE(fov->visibleTargets.empty());

    // Starting twice leaves one routine.
    fov->StartDetection();
    fov->StartDetection();
    EXPECT_TRUE(fov->detecting());
    EXPECT_EQ(engine.routines().Count(fov), 1u);
    engine.RunFrames(11, 0.02f);
    EXPECT_EQ(fov->visibleTargets.size(), 1u);

    // Deactivating the view area ends the search with its routine.
    fov->object().SetActive(false);
    EXPECT_EQ(engine.routines().Count(fov), 0u);
}

TEST_F(ViewCone, TheDrawnConeIsAFanOfRaysInTheSensorsOwnSpace) {
    fov->object().SetPosition({3, 0.1f, 4});
    fov->object().SetEulerAngles({0, 30, 0});
    engine.RunFrame(0.02f);
    ASSERT_TRUE(fov->viewMesh);
    EXPECT_EQ(fov->viewMesh->name(), "View Mesh");
    EXPECT_EQ(fov->viewMeshFilter->mesh(), fov->viewMesh);

    const Mesh& m = Drawn();
    // 22 steps: 23 rays, plus the origin; one triangle between each pair of neighbouring rays.
    ASSERT_EQ(m.vertexCount(), 24u);
    ASSERT_EQ(m.triangleCount(), 22u);
    EXPECT_EQ(m.vertices()[0], Vec3(0));
    for (size_t k = 1; k < m.vertexCount(); ++k) {
        EXPECT_NEAR(glm::length(m.vertices()[k]), 5, 1e-3f) << k;
        EXPECT_NEAR(m.vertices()[k].y, 0, 1e-4f) << k;
        EXPECT_NEAR(YawOf(m.vertices()[k]), -45 + 90.0f / 22 * static_cast<float>(k - 1), 1e-2f) << k;
    }
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        EXPECT_EQ(m.triangles()[3 * t], 0u);
        EXPECT_EQ(m.triangles()[3 * t + 1], t + 1);
        EXPECT_EQ(m.triangles()[3 * t + 2], t + 2);
    }
    // Seen from above: the fan faces up.
    ASSERT_EQ(m.normals().size(), m.vertexCount());
    EXPECT_GT(m.normals()[1].y, 0.99f);

    // Drawn again, a wall in front shortens the rays.
    Wall(-2, 6, 8, 6.5f);
    engine.RunFrame(0.02f);
    const Mesh& again = Drawn();
    float shortest = 5;
    for (size_t k = 1; k < again.vertexCount(); ++k) shortest = std::min(shortest, glm::length(again.vertices()[k]));
    EXPECT_LT(shortest, 2.5f);
}

TEST_F(ViewCone, AnEdgeBetweenAHitAndAMissIsRefinedByHalving) {
    // A wall on the left whose end is 8.53 degrees right of the forward axis: rays 0..13 (up to
    // 8.18 degrees) hit it, ray 14 (12.27 degrees) passes it.
    Wall(-10, 2, 0.3f, 2.2f);
    engine.RunFrame(0.02f);
    const float edge = std::atan2(0.3f, 2.0f) * math::kRad2Deg;
    const float step = 90.0f / 22;

    struct Case {
        int iterations;
        size_t extra;  // vertices added at the edge
    } cases[] = {{0, 0}, {1, 1}, {4, 2}};
    for (const Case& c : cases) {
        fov->edgeResolveIterations = c.iterations;
        const Mesh& m = Drawn();
        ASSERT_EQ(m.vertexCount(), 24u + c.extra) << c.iterations << " iterations";
        const auto& v = m.vertices();
        // The rays before the edge end on the wall, those after it at the full reach.
        EXPECT_NEAR(v[14].z, 2, 1e-3f);
        EXPECT_NEAR(glm::length(v[15 + c.extra]), 5, 1e-3f);
        if (c.extra == 2) {
            // One point on each side of the wall's end, a sixteenth of a step apart, between the two
            // rays that disagreed.
            EXPECT_NEAR(v[15].z, 2, 1e-3f);
            EXPECT_NEAR(glm::length(v[16]), 5, 1e-3f);
            EXPECT_GT(YawOf(v[15]), YawOf(v[14]));
            EXPECT_LT(YawOf(v[16]), YawOf(v[17]));
            EXPECT_NEAR(YawOf(v[16]) - YawOf(v[15]), step / 16, 1e-3f);
            EXPECT_NEAR(YawOf(v[15]), edge, step / 16);
        }
        EXPECT_EQ(m.triangleCount(), m.vertexCount() - 2);
    }
}

TEST_F(ViewCone, RaysHittingAtVeryDifferentDistancesMakeAnEdgeToo) {
    // Two walls one behind the other: the near one covers the left of the cone.
    Wall(-10, 1, -0.5f, 1.2f);
    Wall(-10, 3.5f, 10, 3.7f);
    engine.RunFrame(0.02f);
    fov->edgeResolveIterations = 3;
    EXPECT_EQ(Drawn().vertexCount(), 24u + 2);
    // Within the threshold no edge is made.
    fov->edgeDstThreshold = 10;
    EXPECT_EQ(Drawn().vertexCount(), 24u);
}

TEST_F(ViewCone, ATooCoarseConeDrawsNothingInsteadOfBreaking) {
    engine.RunFrame(0.02f);
    fov->meshResolution = 0;  // no step at all
    const Mesh& m = Drawn();
    ASSERT_EQ(m.vertexCount(), 2u);  // the origin and the ray at the left edge
    EXPECT_EQ(m.triangleCount(), 0u);
    EXPECT_NEAR(YawOf(m.vertices()[1]), -45, 1e-3f);
    EXPECT_TRUE(std::isfinite(m.vertices()[1].x));

    fov->meshResolution = 1;
    fov->viewAngle = -10;  // a negative count of steps: not even that ray
    EXPECT_EQ(Drawn().vertexCount(), 1u);

    fov->viewAngle = 90;
    fov->meshResolution = 1e9f;  // far too fine: cut to the most rays a cone draws
    EXPECT_EQ(Drawn().vertexCount(), static_cast<size_t>(FieldOfView::kMaxSteps) + 2);
}

TEST_F(ViewCone, TheMeshIsMadeAgainOnlyWhenWhatItShowsHasChanged) {
    engine.RunFrames(5, 0.02f);
    EXPECT_EQ(fov->viewMesh->vertexCount(), 0u) << "a run without a display draws no cone";
    auto refreshed = [&] {
        engine.RunFrame(0.02f);
        return fov->RefreshMesh();
    };
    EXPECT_TRUE(refreshed());
    EXPECT_EQ(fov->viewMesh->vertexCount(), 24u);
    EXPECT_FALSE(fov->RefreshMesh()) << "twice in a frame";
    EXPECT_FALSE(refreshed()) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"a wall within reach", [&] { Wall(-1, 2, 1, 2.2f); }},
        {"the wall moved", [&] { engine.world().Find("Wall")->SetPosition({0, 1, 3}); }},
        {"the sensor turned", [&] { fov->object().SetEulerAngles({0, 30, 0}); }},
        {"the sensor moved", [&] { fov->object().SetPosition({0.5f, 0.1f, 0}); }},
        {"a wider cone", [&] { fov->viewAngle = 120; }},
        {"the wall gone", [&] { engine.world().Find("Wall")->SetActive(false); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_TRUE(refreshed()) << c.what;
        EXPECT_FALSE(refreshed()) << c.what << ", then nothing";
    }
    // A wall out of reach changes nothing the rays can meet.
    Wall(-1, 8, 1, 8.2f);
    EXPECT_FALSE(refreshed());
}

// With a display, the late step makes the mesh of a cone whose renderer is on.
TEST(ViewConeDrawn, TheLateStepMakesTheMeshOnlyWhereItIsDrawn) {
    Engine::Options drawn;
    drawn.headless = false;
    drawn.silent = true;
    Engine engine(drawn);
    SceneObject* o = NewObject("ViewArea");
    auto* filter = o->AddComponent<MeshFilter>();
    auto* renderer = o->AddComponent<MeshRenderer>();
    auto* fov = o->AddComponent<FieldOfView>();
    fov->meshResolution = 0.25f;
    fov->viewMeshFilter = filter;
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(fov->viewMesh->vertexCount(), 24u);
    const uint32_t made = fov->viewMesh->version();
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(fov->viewMesh->version(), made) << "nothing changed";
    renderer->SetEnabled(false);
    fov->viewAngle = 60;
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(fov->viewMesh->version(), made) << "not drawn";
    renderer->SetEnabled(true);
    engine.RunFrame(0.02f);
    EXPECT_NE(fov->viewMesh->version(), made);
}

TEST_F(ViewCone, DirectionsOfAnglesFollowTheSensorsYaw) {
    fov->object().SetEulerAngles({0, 90, 0});
    engine.RunFrame(0.02f);
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; };
    EXPECT_TRUE(near(fov->DirFromAngle(0, true), {0, 0, 1}));
    EXPECT_TRUE(near(fov->DirFromAngle(90, true), {1, 0, 0}));
    EXPECT_TRUE(near(fov->DirFromAngle(0, false), {1, 0, 0}));
    EXPECT_TRUE(near(fov->DirFromAngle(-90, false), {0, 0, 1}));
}

}  // namespace
