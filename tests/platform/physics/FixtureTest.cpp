// A yard read from a template file and run headless: colliders, bodies, layers, a trigger zone and
// a path agent, all set up by data.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"

using namespace platform;
namespace fs = std::filesystem;

// Counts what enters the zone at the goal.
class YardZone : public Behaviour {
public:
    static inline int enters = 0;
    static inline std::string last;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        last = other.object().name();
    }
};
AXE_COMPONENT(YardZone);

namespace {

struct ResourceRoot {
    explicit ResourceRoot(const fs::path& root) : old(Resources::Root()) { Resources::SetRoot(root); }
    ~ResourceRoot() {
        Resources::SetRoot(old);
        Layers::Reset();
    }
    fs::path old;
};

TEST(YardFixture, RunsHeadlessAsTheDataSetsItUp) {
    ResourceRoot root(fs::path(AXE_TEST_DIR) / "platform/physics/fixtures");
    Engine engine;  // reads the fixture's physics.json
    ASSERT_EQ(Layers::NameToLayer("Crate"), 4);
    EXPECT_FALSE(Layers::Collide(Layers::NameToLayer("Beast"), Layers::NameToLayer("Crate")));

    auto yardTemplate = Resources::Load<Template>("Level/Yard");
    ASSERT_TRUE(yardTemplate) << Resources::LastError();
    SceneObject* yard = yardTemplate->Instantiate(nullptr);
    ASSERT_TRUE(yard);
    SceneObject* beast = yard->FindChild("Beast");
    SceneObject* top = yard->FindChild("Stack/Crate3");
    ASSERT_TRUE(beast && top);
    EXPECT_EQ(beast->layer(), 3);
    auto* rb = top->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 2);
    EXPECT_TRUE(rb->freezeRotation().y);
    YardZone::enters = 0;

    // The beast walks around the wall to the goal and into the zone; the stack stands.
    auto* agent = beast->GetComponent<PathAgent>();
    for (int i = 0; i < 500 && !agent->reachedEnd(); ++i) {
        engine.RunFrame(0.02f);
        Vec3 p = beast->position();
        ASSERT_FALSE(std::abs(p.x) < 1 && std::abs(p.z) < 6) << "inside the wall at " << p.x << ", " << p.z;
    }
    EXPECT_TRUE(agent->reachedEnd());
    EXPECT_NEAR(math::DistanceXZ(beast->position(), {6, 0, 0}), 0.0f, 0.05f);
    engine.RunFrames(5, 0.02f);
    EXPECT_EQ(YardZone::enters, 1);
    EXPECT_EQ(YardZone::last, "BeastBody");
    EXPECT_NEAR(top->position().y, 3.5f, 0.05f);

    // The wall stops a ray on the obstacle layer.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-6, 1, 0}, {1, 0, 0}, 20, Layers::GetMask({"Obstacle"}), hit));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);

    // Without its lowest crate the stack comes down by one.
    yard->FindChild("Stack/Crate0")->SetActive(false);
    engine.RunFrames(100, 0.02f);
    EXPECT_NEAR(top->position().y, 2.5f, 0.08f);
    EXPECT_NEAR(yard->FindChild("Stack/Crate1")->position().y, 0.5f, 0.05f);
}

}  // namespace
