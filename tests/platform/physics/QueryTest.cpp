// Sphere overlaps and ray casts through the Physics facade, and the layer settings they obey.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

// Layer settings are global, so each test names its layers in SetUp and clears them in TearDown.
// The engine is a member and is built before SetUp runs, so the names loaded there replace
// whatever its constructor read from the data folder.
struct QueryScene : ::testing::Test {
    Engine engine;
    int player = -1, obstacle = -1;

    void SetUp() override {
        ASSERT_TRUE(Layers::LoadJson(R"({"layers": ["Default", "Player", "Obstacle"]})", "test").ok);
        player = Layers::NameToLayer("Player");
        obstacle = Layers::NameToLayer("Obstacle");
    }
    void TearDown() override { Layers::Reset(); }

    // No Rigidbody is added, so the box stays where it is put. It keeps the default collider size,
    // a side of 1, which the distances expected below rely on.
    SceneObject* Box(const std::string& name, Vec3 at, int layer, bool trigger = false) {
        SceneObject* o = NewObject(name);
        o->SetPosition(at);
        o->SetLayer(layer);
        o->AddComponent<BoxCollider>()->SetIsTrigger(trigger);
        return o;
    }
};

TEST_F(QueryScene, ViewConeStyleSearchSeesTargetsThatNoObstacleHides) {
    Box("body", {0, 0, 6}, player);
    Box("rock", {0, 0, 3}, obstacle);
    Box("other", {3, 0, 0}, player);
    Vec3 eye{0, 0, 0};
    LayerMask targets = Layers::GetMask({"Player"});
    LayerMask obstacles = Layers::GetMask({"Obstacle"});

    std::vector<std::string> seen;
    // Both player boxes lie within 10 units, so the overlap alone would return "body" as well. The
    // ray to each target is what sorts them.
    for (Collider* c : Physics::OverlapSphere(eye, 10, targets)) {
        Vec3 to = c->object().position() - eye;
        // The direction is not normalised, so the reach is passed separately as the distance to
        // the target. For "body" that is 6, and the rock in between blocks it; the ray along x to
        // "other" meets no obstacle.
        if (!Physics::Raycast(eye, to, glm::length(to), obstacles)) seen.push_back(c->object().name());
    }
    EXPECT_EQ(seen, std::vector<std::string>{"other"});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, 10, obstacles, hit));
    EXPECT_EQ(hit.collider->object().name(), "rock");
    // The rock's centre is at 3 and its half side is 0.5, so the near face is at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    // With only the player layer in the mask, the same ray passes through the rock and reaches the
    // box behind it.
    ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, 10, targets, hit));
    EXPECT_EQ(hit.collider->object().name(), "body");
    // A reach of 2.4 stops just short of the face at 2.5, so nothing is hit even with all layers
    // in the mask.
    EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, 2.4f, kAllLayers, hit));
}

// No frame is run in this test: moving, relayering and disabling must show in the very next query,
// without waiting for a physics step.
TEST_F(QueryScene, QueriesSeeChangesAtOnce) {
    SceneObject* b = Box("box", {0, 0, 0}, 0);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    b->SetPosition({5, 0, 0});
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.1f).size(), 1u);
    b->SetLayer(player);
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.1f, Layers::GetMask({"Default"})).empty());
    b->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.1f).empty());
}

TEST_F(QueryScene, TriggersAreMetOnlyWhenAskedFor) {
    Box("zone", {0, 0, 3}, 0, /*trigger=*/true);
    RaycastHit hit;
    // Leaving out the last argument skips triggers, even though the mask takes in all layers.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit, QueryTriggers::Collide));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 0.1f).empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.1f, kAllLayers, QueryTriggers::Collide).size(), 1u);
}

TEST_F(QueryScene, IgnoredLayersDoNotCollide) {
    // The floor is on the obstacle layer and the ghost on the player layer, so this pair alone is
    // switched off. The rock is the control that shows the floor is solid for others.
    Layers::IgnoreLayerCollision(player, obstacle);
    SceneObject* floor = Box("floor", {0, -0.5f, 0}, obstacle);
    // With a height of 1 and its centre at -0.5, the floor's top is at y = 0, and a sphere of
    // radius 0.5 comes to rest at 0.5.
    floor->GetComponent<BoxCollider>()->SetSize({10, 1, 10});
    SceneObject* ghost = NewObject("ghost");
    ghost->SetLayer(player);
    ghost->SetPosition({0, 1, 0});
    ghost->AddComponent<Rigidbody>();
    ghost->AddComponent<SphereCollider>();
    SceneObject* rock = NewObject("rock");
    rock->SetPosition({3, 1, 0});
    rock->AddComponent<Rigidbody>();
    rock->AddComponent<SphereCollider>();
    // 60 frames of 0.02 make 1.2 seconds, time enough for the rock to settle and the ghost to drop
    // well below the floor.
    engine.RunFrames(60, 0.02f);
    EXPECT_LT(ghost->position().y, -1.0f);  // fell through
    EXPECT_NEAR(rock->position().y, 0.5f, 0.05f);
}

TEST(LayerSettings, FileFormatAndErrors) {
    Layers::Reset();
    ASSERT_TRUE(Layers::LoadJson(R"({"layers": ["Default", "Ground", "Player", "Wood"], "ignore": [["Wood", "Player"]]})",
                                 "physics.json")
                    .ok);
    EXPECT_EQ(Layers::NameToLayer("Wood"), 3);
    EXPECT_EQ(Layers::NameToLayer("Nothing"), -1);
    EXPECT_EQ(Layers::LayerToName(1), "Ground");
    // A layer's index is its place in the array and also its bit in a mask: Ground is 1 and Wood
    // is 3, giving 2 | 8 = 10.
    EXPECT_EQ(Layers::GetMask({"Ground", "Wood"}), (1u << 1) | (1u << 3));
    // The pair is listed once, as Wood then Player, yet it must hold in both orders.
    EXPECT_FALSE(Layers::Collide(3, 2));
    EXPECT_FALSE(Layers::Collide(2, 3));
    EXPECT_TRUE(Layers::Collide(3, 3));
    EXPECT_TRUE(Layers::Collide(1, 2));

    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {
        {"{not json", "not valid JSON"},
        {R"({"layers": "Default"})", "\"layers\" must be an array"},
        {R"({"layers": ["A", "A"]})", "used twice"},
        {R"({"layers": ["A", 3]})", "\"layers\"[1]"},
        {R"({"layers": ["A"], "ignore": [["A", "B"]]})", "'B'"},
        {R"({"layers": ["A"], "ignore": [["A"]]})", "pair of layer names"},
    };
    // The valid settings loaded above stay in force throughout the loop, so each bad text is tried
    // against the same known state.
    for (auto& b : bad) {
        Result r = Layers::LoadJson(b.text, "physics.json");
        EXPECT_FALSE(r.ok) << b.text;
        EXPECT_NE(r.error.find("physics.json"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(b.says), std::string::npos) << r.error;
        // A bad file changes nothing.
        EXPECT_EQ(Layers::NameToLayer("Wood"), 3);
        EXPECT_FALSE(Layers::Collide(3, 2));
    }
    std::string tooMany = R"({"layers": [)";
    // Builds "L0" to "L32", 33 names. Index 32 would have no bit in a 32-bit mask.
    for (int i = 0; i < 33; ++i) tooMany += (i ? ",\"L" : "\"L") + std::to_string(i) + "\"";
    EXPECT_FALSE(Layers::LoadJson(tooMany + "]}", "physics.json").ok);
    Layers::Reset();
}

TEST(LayerSettings, AnEngineReadsTheDataFolderOrKeepsTheDefaults) {
    auto dir = std::filesystem::temp_directory_path() / "axe_layers_test";
    std::filesystem::create_directories(dir);
    auto oldRoot = Resources::Root();
    Resources::SetRoot(dir);
    // A file left by an interrupted run would hide the case of a missing file.
    std::filesystem::remove(dir / "physics.json");
    {
        // The Engine constructor loads the layer settings, so each block builds a new engine after
        // the file has changed.
        Engine e;
        EXPECT_EQ(Layers::NameToLayer("Default"), 0);
        EXPECT_EQ(Layers::NameToLayer("Wood"), -1);
        EXPECT_TRUE(Layers::Collide(5, 6));
    }
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the next engine opens it.
    std::ofstream(dir / "physics.json") << R"({"layers": ["Default", "Wood", "Player"], "ignore": [["Wood", "Player"]]})";
    {
        Engine e;
        EXPECT_EQ(Layers::NameToLayer("Player"), 2);
        EXPECT_FALSE(Layers::Collide(1, 2));
    }
    std::ofstream(dir / "physics.json") << "{broken";
    {
        // The capture has to exist before the engine, because the complaint is logged during
        // construction.
        LogCapture logs;
        Engine e;
        EXPECT_TRUE(logs.Contains("physics.json"));
        // Player was layer 2 under the previous engine. A failed LoadJson by itself keeps the old
        // settings, but a new engine must not inherit them.
        EXPECT_EQ(Layers::NameToLayer("Player"), -1);
    }
    Resources::SetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    Layers::Reset();
}

}  // namespace
