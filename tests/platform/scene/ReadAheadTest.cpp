// Reading between frames: a scene asked for is read in a step of its own and built at the end of the
// frame after it while the queue is on (the browser), and read and built at the end of the frame
// that asked while it is off (everywhere else).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ReadAhead.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

class ReadAheadTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> events;  // "read:<scene>" when the loader reads, "build:<scene>" when it builds

    void SetUp() override {
        engine.world().SetSceneLoader([this](const std::string& name) -> World::SceneBuild {
            events.push_back("read:" + name);
            if (name == "Missing") return nullptr;
            return [this, name](World&) {
                events.push_back("build:" + name);
                NewObject("made by " + name);
            };
        });
    }
    void TearDown() override { read_ahead::SetEnabled(false); }
};

TEST_F(ReadAheadTest, OffTheSceneIsReadAndBuiltAtTheEndOfTheFrameThatAsked) {
    engine.world().LoadScene("Play");
    EXPECT_EQ(read_ahead::Pending(), 0u);
    engine.RunFrame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"read:Play", "build:Play"}));
    EXPECT_EQ(engine.world().activeSceneName(), "Play");
    read_ahead::Queue([this] { events.push_back("job"); });
    EXPECT_FALSE(read_ahead::RunOne());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ReadAheadTest, OnTheSceneIsReadInAStepOfItsOwnAndBuiltInTheFrameAfterIt) {
    read_ahead::SetEnabled(true);
    engine.world().RegisterSceneBuilder("Boot", [](World&) { NewObject("boot"); });
    ASSERT_TRUE(engine.world().LoadSceneNow("Boot"));
    engine.world().LoadScene("Play");
    // Frames before the read keep the scene they have and queue the read once.
    engine.RunFrame(0.02f);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(read_ahead::Pending(), 1u);
    EXPECT_TRUE(engine.world().sceneLoadPending());
    EXPECT_NE(FindObject("boot"), nullptr);

    EXPECT_TRUE(read_ahead::RunOne());
    EXPECT_EQ(events, (std::vector<std::string>{"read:Play"}));
    EXPECT_EQ(engine.world().activeSceneName(), "Boot");
    EXPECT_FALSE(read_ahead::RunOne());

    engine.RunFrame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"read:Play", "build:Play"}));
    EXPECT_EQ(engine.world().activeSceneName(), "Play");
    EXPECT_FALSE(engine.world().sceneLoadPending());
    EXPECT_EQ(FindObject("boot"), nullptr);
    EXPECT_NE(FindObject("made by Play"), nullptr);
}

TEST_F(ReadAheadTest, OnTheSceneLastAskedForIsTheOneBuiltAndOneThatCannotBeReadLeavesTheSceneAsItWas) {
    read_ahead::SetEnabled(true);
    engine.world().LoadScene("Play");
    engine.RunFrame(0.02f);
    engine.world().LoadScene("Shop");  // asked for while the read of Play waits
    engine.RunFrame(0.02f);
    while (read_ahead::RunOne()) engine.RunFrame(0.02f);
    engine.RunFrame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"read:Play", "read:Shop", "build:Shop"}));
    EXPECT_EQ(engine.world().activeSceneName(), "Shop");

    engine.world().LoadScene("Missing");
    engine.RunFrame(0.02f);
    while (read_ahead::RunOne()) engine.RunFrame(0.02f);
    EXPECT_EQ(engine.world().activeSceneName(), "Shop");
    EXPECT_FALSE(engine.world().sceneLoadPending());
    EXPECT_NE(FindObject("made by Shop"), nullptr);
}

TEST(ReadAhead, AReadQueuedForAWorldThatIsGoneDoesNothingAndOffEmptiesTheQueue) {
    read_ahead::SetEnabled(true);
    int reads = 0;
    {
        Engine engine;
        engine.world().SetSceneLoader([&](const std::string&) -> World::SceneBuild {
            ++reads;
            return [](World&) {};
        });
        engine.world().LoadScene("Play");
        engine.RunFrame(0.02f);
    }
    EXPECT_TRUE(read_ahead::RunOne());
    EXPECT_EQ(reads, 0);

    read_ahead::Queue([&] { ++reads; });
    read_ahead::SetEnabled(false);
    EXPECT_EQ(read_ahead::Pending(), 0u);
    EXPECT_FALSE(read_ahead::RunOne());
    EXPECT_EQ(reads, 0);
}

TEST(ReadAhead, AResourceReadAheadIsInTheCacheForItsLoad) {
    int reads = 0;
    Resources::RegisterLoader("read-ahead-test", ".json", [&](const std::string&, const std::filesystem::path&, std::string&) {
        ++reads;
        return std::make_shared<int>(7);
    });
    read_ahead::SetEnabled(true);
    read_ahead::QueueResource("read-ahead-test", "Scenes/BootScene");
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(read_ahead::RunOne());
    EXPECT_EQ(reads, 1);
    auto r = std::static_pointer_cast<int>(Resources::LoadKind("read-ahead-test", "Scenes/BootScene"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, 7);
    EXPECT_EQ(reads, 1);
    read_ahead::SetEnabled(false);
}

}  // namespace

namespace {

int g_declared = 0;

class LazilyDeclared : public Behaviour {
public:
    float speed = 0;
    static void Declare(Fields<LazilyDeclared>& f) {
        ++g_declared;
        f.Field("speed", &LazilyDeclared::speed);
    }
};
AXE_COMPONENT(LazilyDeclared);

// A behaviour type's fields are declared once, by its first look-up or by DeclareSome, whichever
// comes first (the browser's start declares them in slices between its steps).
TEST(ComponentDeclaration, ATypeIsDeclaredOnceWhenFirstLookedUpOrReachedByDeclareSome) {
    ComponentRegistry& r = ComponentRegistry::Get();
    const ComponentInfo* info = r.Find("LazilyDeclared");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(g_declared, 1);
    ASSERT_NE(info->FindField("speed"), nullptr);
    EXPECT_EQ(r.Find(std::type_index(typeid(LazilyDeclared))), info);
    EXPECT_EQ(r.DeclareSome(static_cast<size_t>(-1)), 0u);
    EXPECT_EQ(r.DeclareSome(1), 0u);
    EXPECT_EQ(g_declared, 1);
    // Every type is declared now: each has what its Declare gave it.
    for (const std::string& name : r.Names()) EXPECT_EQ(r.Find(name)->declare, nullptr) << name;
}

}  // namespace
