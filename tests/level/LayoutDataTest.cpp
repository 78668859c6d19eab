// The numbers a level layout gives the game's behaviours are held to the ranges their fields
// declare: one outside falls back with one warning naming the file, the field and the value, and the
// game's own layouts and game data keep within them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "beasts/BeastSpawner.h"
#include "beasts/FieldOfView.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/data/DataTemplate.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"
#include "targets/Ladder.h"
#include "trees/TreeSpawner.h"

using namespace platform;

namespace {

TEST(LayoutData, CountsRadiiAndNeedsOutsideTheirRangesFallBackWithOneWarning) {
    // The value is a double so that whole counts and fractional radii share one column; even
    // 2147483647 fits it exactly.
    struct Case {
        const char* component;
        const char* fields;
        std::function<double(SceneObject&)> read;
        double value;         // as the behaviour has it
        const char* warning;  // after "<file>: components[0] (<component>).", or nothing
    };
    // The readers below hold this by reference, so it has to be declared before the table and live
    // as long as it does.
    auto spawner = [](SceneObject& o) { return o.GetComponent<TreeSpawner>(); };
    // A row with no warning must keep the number it was given. LevelControl's needWood is checked
    // only from above: 10000 passes, 2147483647 falls back to 10, and -5 goes through. Ladder's
    // field of the same name also has a lower limit, so there -5 becomes 6.
    const Case cases[] = {
        {"TreeSpawner", R"({"treeCount": -5})", [&](SceneObject& o) { return spawner(o)->treeCount; }, 3,
         "treeCount: -5 is outside 0..200; 3 is used"},
        {"TreeSpawner", R"({"treeCount": 1000000000})", [&](SceneObject& o) { return spawner(o)->treeCount; }, 3,
         "treeCount: 1000000000 is outside 0..200; 3 is used"},
        {"TreeSpawner", R"({"treeCount": 4, "Radius": 2.4})", [&](SceneObject& o) { return spawner(o)->treeCount; }, 4, nullptr},
        {"TreeSpawner", R"({"Radius": -1e9})", [&](SceneObject& o) { return spawner(o)->Radius; }, 1,
         "Radius: -1000000000 is outside 0..10; 1 is used"},
        {"LevelControl", R"({"needWood": 2147483647})", [](SceneObject& o) { return o.GetComponent<LevelControl>()->needWood; },
         LevelControl::kDefaultNeedWood, "needWood: 2147483647 is above 10000; 10 is used"},
        {"LevelControl", R"({"needWood": 10000})", [](SceneObject& o) { return o.GetComponent<LevelControl>()->needWood; }, 10000, nullptr},
        // A need of none or less is the level set-up's to replace, with its own line.
        {"LevelControl", R"({"needWood": -5})", [](SceneObject& o) { return o.GetComponent<LevelControl>()->needWood; }, -5, nullptr},
        {"Ladder", R"({"needWood": -5})", [](SceneObject& o) { return o.GetComponent<Ladder>()->needWood; },
         BuildTarget::kFallbackNeedWood, "needWood: -5 is outside 1..10000; 6 is used"},
        {"Ladder", R"({"needWood": 2147483647})", [](SceneObject& o) { return o.GetComponent<Ladder>()->needWood; },
         BuildTarget::kFallbackNeedWood, "needWood: 2147483647 is outside 1..10000; 6 is used"},
        {"BeastSpawner", R"({"startBeast": 1000000000})", [](SceneObject& o) { return o.GetComponent<BeastSpawner>()->startBeast; },
         1, "startBeast: 1000000000 is outside 0..20; 1 is used"},
        {"FieldOfView", R"({"viewRadius": -3})", [](SceneObject& o) { return o.GetComponent<FieldOfView>()->viewRadius; }, 5,
         "viewRadius: -3 is outside 0..50; 5 is used"},
    };
    Engine engine;
    for (const Case& c : cases) {
        // The first row gives {"components": [{"type": "TreeSpawner", "fields": {"treeCount":
        // -5}}]}.
        const std::string text = std::string(R"({"components": [{"type": ")") + c.component + R"(", "fields": )" + c.fields + "}]}";
        // Opened anew for each row and before the parse, so the count below covers this row alone.
        LogCapture log;
        std::string error;
        auto t = DataTemplate::Parse(text, "Level/Odd", "Level/Odd.json", error);
        ASSERT_TRUE(t) << error;
        const std::string said = "Level/Odd.json: components[0] (" + std::string(c.component) + ").";
        // Counting by the prefix catches a complaint about any field of the component, so rows
        // without a warning must be silent. The count is taken before Instantiate, which means the
        // warning has to come from the parse.
        EXPECT_EQ(log.Count(said), c.warning ? 1 : 0) << text;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(said + c.warning)) << text;
        }
        SceneObject* o = t->Instantiate(nullptr);
        // Read before a frame runs, so the number is the one the layout gave and not one changed
        // by later updates.
        EXPECT_EQ(c.read(*o), c.value) << text;
        Destroy(o);
        engine.RunFrame(0.02f);
    }
}

TEST(LayoutData, TheGamesOwnDataKeepsWithinEveryRange) {
    Engine engine;
    // The pool, the data centre and the resource cache are shared by the whole process. They are
    // emptied here and again at the end, so neither this test nor a later one works on leftovers.
    ObjectPoolManager::instance().Destroy();
    G::dc() = DataCenter{};
    Resources::ClearCache();
    // Has to be open before Load, or warnings about the game data itself would be missed.
    LogCapture log;
    G::dc().Load();
    GameScene* scene = NewObject("GameScene")->AddComponent<GameScene>();
    const int layouts = static_cast<int>(G::dc().gd.levelDict.size());
    // The dictionary is keyed by id, so two levels with one id would leave it shorter than the
    // list.
    ASSERT_EQ(layouts, static_cast<int>(G::dc().gd.levels.size())) << "every level has an id of its own";
    for (int n = 1; n <= layouts; ++n) {
        ASSERT_EQ(scene->CreateScene(n, layouts), n);
        // Each level is removed and a frame run before the next is built, so the layouts do not
        // pile up in the scene.
        Destroy(&scene->level->object());
        engine.RunFrame(0.02f);
    }
    // These phrases must stay in step with the wording of the warnings, as in "treeCount: -5 is
    // outside 0..200; 3 is used"; after a rewording the search would find nothing.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(" is outside "), std::string::npos) << line;
        EXPECT_EQ(line.find(" is above "), std::string::npos) << line;
        EXPECT_EQ(line.find(" too; "), std::string::npos) << line;
    }
    Resources::ClearCache();
    ObjectPoolManager::instance().Destroy();
    G::dc() = DataCenter{};
}

}  // namespace
