/*
 * Checks how JSON files turn into objects: templates loaded through Resources or parsed directly,
 * instances built in an Engine's world, and scenes loaded by name. The behaviours at the top are
 * probes whose declared fields receive the data, so a test can compare values, links and start-up
 * order with what a file asked for. The resource root is shared state, so tests with their own
 * files swap it for their duration, and a file rewritten under the same name needs the cache
 * cleared before it is loaded again. Tests of refused files compare the stored error text with the
 * captured log, since a failure has to appear in both and be logged once.
 */
#include <gtest/gtest.h>

#include "VecExpect.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/data/DataTemplate.h"
#include "platform/scene/data/SceneFile.h"
#include "platform/scene/data/SceneSwitch.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"

using namespace platform;
namespace fs = std::filesystem;

// Files give a value of this enum by its name, so the field that uses it needs the name table
// below.
enum class TestKind { Tall, Mid, Short };
// C++ requires a specialization to be declared before its first use, so this stands ahead of the
// behaviour that has a TestKind field.
template <>
struct platform::EnumInfo<TestKind> {
    // The numbers must match the enumerators' own values, or a name in a file would set the wrong
    // one. The order is visible too: the error for an unknown name lists "Tall, Mid, Short" as
    // written here.
    static constexpr EnumEntry entries[] = {{"Tall", 0}, {"Mid", 1}, {"Short", 2}};
};

namespace {

// Sits on the Model/Body object of a tree, so links can be tested both to a component
// (TestTree::body) and from a component deep inside a template back to an object.
class PartBody : public Behaviour {
public:
    Ref<SceneObject> target;
    int weight = 0;
    static void Declare(Fields<PartBody>& f) { f.Field("target", &PartBody::target).Field("weight", &PartBody::weight); }
};

// The main probe: fields of several kinds, two of them with a declared range, plus counters that
// show when the engine called it and what it could see at that moment.
class TestTree : public Behaviour {
public:
    // The default 0 lies outside the range 1..100 declared below, and differs from the fallback 3.
    // That tells two cases apart: a file that says nothing about hp leaves 0, while a file that
    // gives a bad number ends with 3.
    int hp = 0;
    // Starts at the middle value because the fixture trees are expected to hold Short and Tall; a
    // field that was skipped would show as Mid.
    TestKind kind = TestKind::Mid;
    float height = 0;
    Color tint;
    Ref<SceneObject> model;
    Ref<PartBody> body;
    Ref<SceneObject> self;
    static void Declare(Fields<TestTree>& f) {
        // Within applies to the field declared just before it and takes the lowest value, the
        // highest value and the fallback. For hp, 1 and 100 are kept while 0 and 101 become 3; a
        // refused height becomes 2.5.
        f.Field("hp", &TestTree::hp)
            .Within(1, 100, 3)
            .Field("kind", &TestTree::kind)
            .Field("height", &TestTree::height)
            .Within(0.0f, 50.0f, 2.5f)
            .Field("tint", &TestTree::tint)
            .Field("model", &TestTree::model)
            .Field("body", &TestTree::body)
            .Field("self", &TestTree::self);
    }

    // These are not declared as fields, so a file cannot set them and they change only through the
    // callbacks below. The -1 in hpAtCreate means OnCreate has not run, as no hp accepted from a
    // file can be negative.
    int created = 0, enables = 0, hpAtCreate = -1;
    bool bodyAtCreate = false;
    // Copies hp and the state of the body link instead of leaving the test to read them later: by
    // then they would be set anyway, and a field filled in after OnCreate would go unnoticed.
    void OnCreate() override {
        ++created;
        hpAtCreate = hp;
        bodyAtCreate = bool(body);
    }
    void OnEnable() override { ++enables; }
};

// A record field: what a button does when pressed.
struct Action {
    // A link inside a record is resolved like a link that is a field of its own, and an unknown
    // path is reported with the record's place, as in "main.target".
    Ref<SceneObject> target;
    std::string method;
    // Holds nothing, a bool, a whole number, a float or a string, and its kind says which. A test
    // has to check the kind before it reads the matching member.
    MethodArg arg;
    // The order of these calls is the order in which the error for an unknown member lists the
    // names: "target, method, arg".
    static void Declare(RecordFields<Action>& r) {
        r.Field("target", &Action::target).Field("method", &Action::method).Field("arg", &Action::arg);
    }
};

// The probe for the wider field types: lists, records, vectors, colours, layer sets, a template
// reference, and links that cross from one nested instance to another.
class TestSpawner : public Behaviour {
public:
    std::vector<Action> actions;
    // Has a method name from the start, so the test can see that a file giving only some members
    // of a record leaves the rest alone: main gets its target from the fixture and still says
    // "Keep".
    Action main{{}, "Keep", {}};
    std::vector<Ref<TestTree>> trees;
    Ref<SceneObject> anchor, patch, later;
    // Shared with the resource cache, so two loads of one path can be compared by pointer.
    std::shared_ptr<Template> prefab;
    std::vector<Vec3> offsets;
    std::vector<std::string> names;
    std::vector<Color> colors;
    Vec2 uv{0};
    Vec4 plane{0};
    // A bit mask with one bit for each layer number, so the order of the names in a file and
    // repeated names make no difference.
    LayerSet sight;
    static void Declare(Fields<TestSpawner>& f) {
        f.Field("trees", &TestSpawner::trees)
            .Field("anchor", &TestSpawner::anchor)
            .Field("patch", &TestSpawner::patch)
            .Field("later", &TestSpawner::later)
            .Field("prefab", &TestSpawner::prefab)
            .Field("offsets", &TestSpawner::offsets)
            .Field("names", &TestSpawner::names)
            .Field("colors", &TestSpawner::colors)
            .Field("uv", &TestSpawner::uv)
            .Field("plane", &TestSpawner::plane)
            .Field("sight", &TestSpawner::sight)
            .Field("actions", &TestSpawner::actions)
            .Field("main", &TestSpawner::main);
    }
};

// Registration makes a type known to the component registry under its class name, which is the
// name the files use in "type". A type that is not registered is reported as "unknown component
// type".
AXE_COMPONENT(PartBody);
AXE_COMPONENT(TestTree);
AXE_COMPONENT(TestSpawner);


// Points the resource folder somewhere for one test and back afterwards.
class ResourceRoot {
public:
    // The old root is saved in the initializer list, which runs before the body replaces it.
    // Swapping the two would save the new root, and the destructor would then restore nothing.
    explicit ResourceRoot(const fs::path& root) : old_(Resources::Root()) { Resources::SetRoot(root); }
    // Restoring in a destructor also covers a failed ASSERT, which returns from the test early;
    // otherwise the tests that follow would read from the wrong folder.
    ~ResourceRoot() { Resources::SetRoot(old_); }

private:
    fs::path old_;
};

const fs::path kFixtures = fs::path(AXE_TEST_DIR) / "platform/templates/fixtures";

// Walks one large fixture from placement through nested templates, overrides and links to start-up
// order. The ASSERT lines guard the pointers and list sizes that the lines after them rely on.
TEST(TemplateFiles, InstantiateBuildsTheTreeWithFieldsLinksAndNestedTemplates) {
    ResourceRoot root(kFixtures);
    Engine engine;
    auto level = Resources::Load<Template>("Level/Level1");
    ASSERT_TRUE(level) << Resources::LastError();

    SceneObject* parent = NewObject("parent");
    // The parent is moved so that local and world positions differ: the template's (10, 0, 0)
    // stays the local position, and the world position becomes (10, 0, 0) + (0, 5, 0) = (10, 5,
    // 0).
    parent->SetLocalPosition({0, 5, 0});
    SceneObject* o = level->Instantiate(parent);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->parent(), parent);
    EXPECT_EQ(o->name(), "Level1");
    ExpectVec(o->localPosition(), {10, 0, 0});  // the template's placement, under the parent
    ExpectVec(o->position(), {10, 5, 0});
    ExpectVec(o->localEulerAngles(), {0, 90, 0});

    SceneObject* tree1 = o->FindChild("Patch/Tree1");
    SceneObject* tree2 = o->FindChild("Patch/Tree2");
    ASSERT_TRUE(tree1 && tree2);
    // The nested template's own settings, and the entry's changes.
    EXPECT_EQ(tree1->tag(), "Tree");
    EXPECT_EQ(tree1->layer(), 3);
    ExpectVec(tree1->localScale(), {2, 2, 2});
    ExpectVec(tree1->localPosition(), {3, 0, 2});
    EXPECT_EQ(tree2->tag(), "Stump");
    EXPECT_FALSE(tree2->activeSelf());
    // Both trees come from nested templates, but only Tree2's model is moved to a height of 7.
    // Tree1's stays at 1, so a change written for one instance must not reach the other.
    ExpectVec(tree2->FindChild("Model")->localPosition(), {0, 7, 0});
    ExpectVec(tree1->FindChild("Model")->localPosition(), {0, 1, 0});
    // Children added to a nested instance come after the template's own.
    ASSERT_EQ(tree2->childCount(), 2u);
    EXPECT_EQ(tree2->child(1)->name(), "Sign");
    EXPECT_EQ(tree2->child(1)->tag(), "Sign");
    EXPECT_FALSE(o->FindChild("Late")->activeSelf());

    auto* t1 = tree1->GetComponent<TestTree>();
    auto* t2 = tree2->GetComponent<TestTree>();
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(t1->hp, 5);
    EXPECT_EQ(t1->kind, TestKind::Short);
    EXPECT_EQ(t2->hp, 3);
    EXPECT_EQ(t2->kind, TestKind::Tall);
    EXPECT_FLOAT_EQ(t2->height, 4.5f);
    EXPECT_FLOAT_EQ(t2->tint.r, 1);
    // The alpha is a byte scaled to 0..1, here 128 / 255, about 0.502. That has no exact float
    // value, hence the small tolerance.
    EXPECT_NEAR(t2->tint.a, 128 / 255.0f, 1e-6f);
    // Links inside a nested template start at that instance's root.
    EXPECT_EQ(t1->model.get(), tree1->FindChild("Model"));
    EXPECT_EQ(t1->self.get(), tree1);
    EXPECT_EQ(t1->body.get(), tree1->FindChild("Model/Body")->GetComponent<PartBody>());
    EXPECT_EQ(t2->model.get(), tree2->FindChild("Model"));

    auto* b1 = tree1->FindChild("Model/Body")->GetComponent<PartBody>();
    auto* b2 = tree2->FindChild("Model/Body")->GetComponent<PartBody>();
    EXPECT_EQ(b1->target.get(), tree1);
    EXPECT_EQ(b1->weight, 1);
    // An override's links start at the root of the file that writes it.
    EXPECT_EQ(b2->target.get(), tree1->FindChild("Model"));
    EXPECT_EQ(b2->weight, 9);
    EXPECT_FALSE(b2->enabled());

    auto* s = o->GetComponent<TestSpawner>();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->trees.size(), 3u);
    EXPECT_EQ(s->trees[0].get(), t1);
    EXPECT_EQ(s->trees[1].get(), t2);
    // An empty link keeps its place in the list, so the list has three entries and the indices of
    // the others do not shift.
    EXPECT_FALSE(s->trees[2]);
    EXPECT_EQ(s->anchor.get(), o);
    EXPECT_EQ(s->patch.get(), o->FindChild("Patch"));
    EXPECT_EQ(s->later.get(), o->FindChild("Late"));  // a link may point forwards
    // Compares pointers, not contents: the field and a separate load have to share one cached
    // template.
    EXPECT_EQ(s->prefab, Resources::Load<Template>("Items/TreeHeight"));
    ASSERT_EQ(s->offsets.size(), 2u);
    ExpectVec(s->offsets[1], {4, 5, 6});
    EXPECT_EQ(s->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(s->colors.size(), 2u);
    EXPECT_EQ(s->colors[0], Color(0, 0.5f, 1, 1));
    EXPECT_EQ(s->colors[1], Color(0, 1, 0, 1));
    EXPECT_EQ(s->uv, Vec2(0.25f, 0.75f));
    EXPECT_EQ(s->plane, Vec4(1, 2, 3, 4));
    // Records: members given are set (links too), the others keep their defaults.
    ASSERT_EQ(s->actions.size(), 5u);
    EXPECT_EQ(s->actions[0].target.get(), tree1);
    EXPECT_EQ(s->actions[0].method, "Chop");
    EXPECT_EQ(s->actions[0].arg.kind, MethodArg::Kind::Int);
    EXPECT_EQ(s->actions[0].arg.i, 2);
    EXPECT_FALSE(s->actions[1].target);
    EXPECT_EQ(s->actions[1].arg.kind, MethodArg::Kind::None);
    EXPECT_EQ(s->actions[2].arg.kind, MethodArg::Kind::Float);
    EXPECT_FLOAT_EQ(s->actions[2].arg.f, 0.5f);
    EXPECT_EQ(s->actions[3].arg.kind, MethodArg::Kind::String);
    EXPECT_EQ(s->actions[3].arg.s, "x");
    EXPECT_EQ(s->actions[4].arg.kind, MethodArg::Kind::Bool);
    EXPECT_TRUE(s->actions[4].arg.b);
    EXPECT_EQ(s->main.method, "Keep");
    EXPECT_EQ(s->main.target.get(), o->FindChild("Late"));

    // Awake before Instantiate returned, with the fields already set; the inactive tree waits.
    EXPECT_EQ(t1->created, 1);
    EXPECT_EQ(t1->enables, 1);
    EXPECT_EQ(t1->hpAtCreate, 5);
    EXPECT_TRUE(t1->bodyAtCreate);
    EXPECT_EQ(t2->created, 0);
    // Activating the tree runs the OnCreate that was held back, before SetActive returns, and the
    // hp from the file is already there. Tree1 has been created once by this point, Tree2 not at
    // all.
    tree2->SetActive(true);
    EXPECT_EQ(t2->created, 1);
    EXPECT_EQ(t2->hpAtCreate, 3);
}

// Links are stored in the template as places and have to be resolved afresh for each instance. If
// they were resolved once and shared, b's model would point into a.
TEST(TemplateFiles, EveryInstanceLinksIntoItself) {
    ResourceRoot root(kFixtures);
    Engine engine;
    auto tree = Resources::Load<Template>("Items/TreeHeight");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->path(), "Items/TreeHeight");
    SceneObject* a = tree->Instantiate();
    SceneObject* b = tree->Instantiate();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "TreeHeight");  // a root without a name takes the file's
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->GetComponent<TestTree>()->model.get(), b->FindChild("Model"));
    EXPECT_EQ(a->GetComponent<TestTree>()->model.get(), a->FindChild("Model"));
    // Changing one instance leaves the template alone.
    a->GetComponent<TestTree>()->hp = 99;
    // Made after a's hp was set to 99, so an hp of 3 here shows that instances take their values
    // from the template and do not write back to it.
    SceneObject* c = tree->Instantiate();
    EXPECT_EQ(c->GetComponent<TestTree>()->hp, 3);
    // The cast is valid because this template was read from a file and is therefore a
    // DataTemplate. The three objects are the root, Model and Model/Body.
    EXPECT_EQ(static_cast<const DataTemplate&>(*tree).objectCount(), 3u);
    // Nested objects count as well: Level1, Patch and Late make 3, Tree1 with its model and body
    // 3, and Tree2 the same plus the added Sign 4, which gives 10.
    EXPECT_EQ(static_cast<const DataTemplate&>(*Resources::Load<Template>("Level/Level1")).objectCount(), 10u);
}

TEST(TemplateFiles, LayersAreNamedByThePhysicsLayerNames) {
    ResourceRoot root(kFixtures);
    Engine engine;
    // Both names have to be set before Parse, because that is where layer names are turned into
    // numbers.
    Layers::SetName(9, "Water");
    std::string error;
    Layers::SetName(4, "Rock");
    auto t = DataTemplate::Parse(R"({"layer": "Water", "children": [{"name": "c", "layer": 4}],
        "components": [{"type": "TestSpawner", "fields": {"sight": ["Rock", "Water", "Rock"]}}]})", "Pond", "Pond.json", error);
    // Comes before the ASSERT so that the changed names do not stay behind for other tests if
    // parsing failed. The instance made afterwards still has layer 9, so instantiating does not
    // need the names again.
    Layers::Reset();
    ASSERT_TRUE(t) << error;
    SceneObject* o = t->Instantiate();
    EXPECT_EQ(o->layer(), 9);
    EXPECT_EQ(o->child(0)->layer(), 4);
    EXPECT_EQ(o->name(), "Pond");
    // A set of layers by name: their bits and no others; an empty list is no layer at all.
    LayerSet sight = o->GetComponent<TestSpawner>()->sight;
    // "Rock" is listed twice but sets the same bit: 1 << 4 is 16 and 1 << 9 is 512, so the mask is
    // 528.
    EXPECT_EQ(sight.mask, (1u << 4) | (1u << 9));
    EXPECT_TRUE(sight.Has(9));
    EXPECT_FALSE(sight.Has(0));
    auto none = DataTemplate::Parse(R"({"components": [{"type": "TestSpawner", "fields": {"sight": []}}]})", "Dry", "Dry.json", error);
    ASSERT_TRUE(none) << error;
    EXPECT_EQ(none->Instantiate()->GetComponent<TestSpawner>()->sight.mask, 0u);
}

TEST(TemplateFiles, ScenesLoadByNameFromFilesAtTheEndOfTheFrame) {
    ResourceRoot root(kFixtures);
    Engine engine;
    // Makes the world find scenes by name as JSON files in the Scenes folder of the resource root;
    // without it the names used below would have no source.
    InstallSceneFiles(engine.world());
    LogCapture log;
    ASSERT_TRUE(engine.world().LoadSceneNow("TestScene"));
    EXPECT_TRUE(log.Contains("loading scene \"TestScene\" from "));
    auto roots = engine.world().activeScene().roots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "Holder");
    EXPECT_EQ(roots[1]->name(), "Forest");
    // Links in a scene start at its top level, across top-level objects.
    auto* s = roots[0]->GetComponent<TestSpawner>();
    // Holder comes before Forest in the scene, so this link can only be resolved once all
    // top-level objects are known.
    EXPECT_EQ(s->anchor.get(), roots[1]);
    EXPECT_EQ(s->patch.get(), roots[1]->FindChild("Patch"));
    ASSERT_EQ(s->trees.size(), 1u);
    EXPECT_EQ(s->trees[0].get(), roots[1]->FindChild("Patch/Tree1")->GetComponent<TestTree>());
    EXPECT_EQ(roots[1]->FindChild("Patch/Tree1")->GetComponent<TestTree>()->created, 1);

    // The scene's SceneSwitch asks for "Other" after half a second; the load happens at a frame's end.
    engine.RunFrames(20, 0.02f);
    EXPECT_EQ(engine.world().activeSceneName(), "TestScene");
    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(engine.world().activeSceneName(), "Other");
    EXPECT_TRUE(FindWithTag("Finish"));
    EXPECT_FALSE(FindObject("Holder"));

    // A scene without a file: logged once, the current scene stays as it was, the world goes on.
    log.Clear();
    // LoadScene only records the request; the missing file is noticed when the frame ends, which
    // is why a frame runs before the checks.
    engine.world().LoadScene("Missing");
    engine.RunFrame(0.02f);
    EXPECT_EQ(engine.world().activeSceneName(), "Other");
    EXPECT_TRUE(FindWithTag("Finish"));
    EXPECT_EQ(log.Count("Scenes/Missing.json: no such file"), 1);
    // Level/Level1 does exist among the fixtures, so the refusal is about the ".." in the name and
    // not about a missing file.
    EXPECT_FALSE(engine.world().LoadSceneNow("../Level/Level1"));
    EXPECT_TRUE(log.Contains("leaves the data folder"));
}

// Sets no root of its own, so it reads the game's data from the default resource folder and fails
// when those scenes stop loading.
TEST(TemplateFiles, TheGamesOwnScenesLoadAndBootMovesOnToPlay) {
    Engine engine;
    InstallSceneFiles(engine.world());
    ASSERT_TRUE(engine.world().LoadSceneNow("BootScene")) << Resources::LastError();
    // One frame is enough only while reading ahead is off, because the requested scene is then
    // read and built at the end of the same frame. With it on, the read would wait for a step of
    // its own.
    engine.RunFrame(1 / 60.0f);
    EXPECT_EQ(engine.world().activeSceneName(), "PlayScene");
    EXPECT_TRUE(FindWithTag("MainCamera"));
    EXPECT_TRUE(FindObject("Canvas"));
}

// Writes small files into a fresh folder and makes it the resource folder.
class BrokenData : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts the tests within this process, and the process id in the folder name keeps test
        // programs running at the same time apart.
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("axe-templates-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // Process ids are used again over time, so a run that was cut short may have left a folder
        // of this name behind. Old files in it could change what a test finds.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        root_ = std::make_unique<ResourceRoot>(dir_);
    }
    void TearDown() override {
        // Gives the old root back first, so the resource folder never points at a directory that
        // has been deleted.
        root_.reset();
        fs::remove_all(dir_);
    }
    // Creates the folders in rel as needed, so "Scenes/Broken.json" works in an empty directory.
    // An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is closed and its text is on disk at the end of this
        // statement, before anything can load the file.
        std::ofstream(p) << text;
        // The tests write the same name again and again; without this, a load could be answered
        // with the result for the earlier text.
        Resources::ClearCache();
    }
    fs::path dir_;
    std::unique_ptr<ResourceRoot> root_;
};

TEST_F(BrokenData, EveryLoadErrorNamesTheFileAndThePlaceAndLogsOneLine) {
    Write("Good.json", R"({"components": [{"type": "TestTree"}], "children": [{"name": "Model"}]})");
    // Loop1 and Loop2 include each other. The loader has to notice this and report the chain, as
    // following it would never end.
    Write("Loop1.json", R"({"children": [{"template": "Loop2"}]})");
    Write("Loop2.json", R"({"children": [{"template": "Loop1"}]})");
    // Broken in itself, for the case where a file refers to a template that exists but cannot be
    // loaded.
    Write("Partly.json", R"({"components": [{"type": "Nope"}]})");
    struct Case {
        const char* text;
        const char* error;  // what the message holds after "<file>: "
    };
    // Each message gives the place as a path through the JSON, with list positions counted from 0
    // and the component type in brackets. Syntax errors have no such path and give line and column
    // counted from 1: in the first case, the third line has two spaces, "tag" with its quotes in
    // columns 3 to 7, a colon, a space, and the stray brace in column 10.
    const Case cases[] = {
        {"{\n  \"name\": \"x\",\n  \"tag\": }", "line 3, column 10: syntax error"},
        {R"([1])", "expected an object entry, found an array"},
        {R"({"components": [{"type": "Nope"}]})", "components[0]: unknown component type \"Nope\""},
        {R"({"components": [{"fields": {}}]})", "components[0]: a component needs \"type\""},
        {R"({"components": [{"type": "TestTree", "fields": {"hpp": 1}}]})", "components[0] (TestTree).hpp: unknown field of TestTree"},
        {R"({"components": [{"type": "TestTree", "feilds": {}}]})", "components[0] (TestTree).feilds: unknown member"},
        {R"({"components": [{"type": "TestTree", "fields": {"hp": "3"}}]})",
         "components[0] (TestTree).hp: expected a whole number, found a string"},
        {R"({"components": [{"type": "TestTree", "fields": {"hp": 2147483648}}]})",
         "components[0] (TestTree).hp: 2147483648 is out of range for a 32-bit integer"},
        {R"({"components": [{"type": "TestTree", "fields": {"kind": "Huge"}}]})",
         "components[0] (TestTree).kind: \"Huge\" is not one of Tall, Mid, Short"},
        {R"({"components": [{"type": "TestTree", "fields": {"tint": "#12"}}]})", "(TestTree).tint: \"#12\" is not a colour"},
        {R"({"components": [{"type": "TestTree", "enabled": 1}]})", "components[0] (TestTree).enabled: expected true or false"},
        {R"({"children": [{"name": "Patch"}, {"components": [{"type": "TestSpawner", "fields": {"trees": ["Patch", "Patch/Tree9"]}}]}]})",
         "children[1].components[0] (TestSpawner).trees[0]: the object at \"Patch\" has no "},
        {R"({"children": [{"name": "Patch", "components": [{"type": "TestTree"}]}, {"components": [{"type": "TestSpawner", "fields": {"trees": ["Patch", "Patch/Tree9"]}}]}]})",
         "children[1].components[0] (TestSpawner).trees[1]: no object at \"Patch/Tree9\""},
        {R"({"components": [{"type": "TestSpawner", "fields": {"anchor": "a//b"}}]})",
         "components[0] (TestSpawner).anchor: no object at \"a//b\""},
        {R"({"components": [{"type": "TestSpawner", "fields": {"anchor": 3}}]})",
         "(TestSpawner).anchor: expected the path of an object"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"prefab": "Items/Missing"}}]})",
         "components[0] (TestSpawner).prefab: template \"Items/Missing\": "},
        {R"({"components": [{"type": "TestSpawner", "fields": {"prefab": "Partly"}}]})",
         "(TestSpawner).prefab: template \"Partly\": "},
        {R"({"components": [{"type": "TestSpawner", "fields": {"offsets": [[1, 2]]}}]})",
         "(TestSpawner).offsets[0]: expected an array of 3 numbers, found an array of 2"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"uv": [1, "x"]}}]})", "(TestSpawner).uv[1]: expected a number"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"actions": [{"methd": "Go"}]}}]})",
         "(TestSpawner).actions[0].methd: unknown member; this record has target, method, arg"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"main": {"arg": [1]}}}]})",
         "(TestSpawner).main.arg: expected an argument (null, true/false, a number or a string), found an array"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"main": {"target": "Nowhere"}}}]})",
         "(TestSpawner).main.target: no object at \"Nowhere\""},
        {R"({"components": [{"type": "TestSpawner", "fields": {"main": []}}]})", "(TestSpawner).main: expected an object"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"sight": ["Default", "Fog"]}}]})",
         "(TestSpawner).sight[1]: no physics layer is called \"Fog\""},
        {R"({"components": [{"type": "TestSpawner", "fields": {"sight": "Default"}}]})",
         "(TestSpawner).sight: expected an array of physics layer names, found a string"},
        {R"({"components": [{"type": "TestSpawner", "fields": {"sight": [3]}}]})",
         "(TestSpawner).sight[0]: expected a physics layer name, found a whole number"},
        {R"({"chidren": []})", "chidren: unknown member"},
        {R"({"children": {}})", "children: expected an array of object entries"},
        {R"({"position": [1, 2]})", "position: expected an array of 3 numbers, found an array of 2"},
        {R"({"scale": "big"})", "scale: expected an array of 3 numbers, found a string"},
        {R"({"layer": 40})", "layer: layer 40 is outside 0..31"},
        {R"({"layer": "NoSuchLayer"})", "layer: no physics layer is called \"NoSuchLayer\""},
        {R"({"active": "yes"})", "active: expected true or false"},
        {R"({"overrides": []})", "overrides: only an entry that names a \"template\" has overrides"},
        {R"({"children": [{"template": "Bad"}]})", "children[0]: template \"Bad\": "},
        {R"({"children": [{"template": "Loop1"}]})", "includes itself (Loop1 -> Loop2 -> Loop1)"},
        {R"({"children": [{"template": "../outside"}]})", "children[0]: template \"../outside\": resource path '../outside' leaves the data folder"},
        {R"({"children": [{"template": "/etc/passwd"}]})", "children[0]: template \"/etc/passwd\": resource path '/etc/passwd' is absolute"},
        {R"({"children": [{"template": 7}]})", "children[0].template: expected a resource path"},
        {R"({"children": [{"template": "Good", "components": [{"type": "PartBody"}]}]})",
         "children[0].components[0] (PartBody): the object has no PartBody component to change"},
        {R"({"children": [{"template": "Good", "components": [{"type": "TestTree"}, {"type": "TestTree"}]}]})",
         "children[0].components[1] (TestTree): the object has only 1 TestTree component to change"},
        {R"({"children": [{"template": "Good", "overrides": [{"at": "Nope"}]}]})",
         "children[0].overrides[0].at: no object at \"Nope\" in template \"Good\""},
        {R"({"children": [{"template": "Good", "overrides": [{"at": "Model", "name": "x"}]}]})",
         "children[0].overrides[0].name: unknown member"},
        {R"({"children": [{"template": "Good", "overrides": [{"at": "", "components": [{"type": "TestTree", "fields": {"model": "Modle"}}]}]}]})",
         "children[0].overrides[0].components[0] (TestTree).model: no object at \"Modle\""},
    };
    for (const Case& c : cases) {
        Write("Bad.json", c.text);
        // A new capture for each case, so the line count below starts from zero.
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Template>("Bad")) << c.text;
        const std::string& error = Resources::LastError();
        const std::string file = (dir_ / "Bad.json").string() + ": ";
        // rfind with a start position of 0 can match only at the very beginning, so this checks
        // that the message starts with the file's full path.
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
        // Holds also for the cases where a nested template is at fault: the inner failure becomes
        // part of the outer message and gets no line of its own.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].find(error), std::string::npos);
        // Asked again: nothing new in the log, the same answer.
        EXPECT_FALSE(Resources::Load<Template>("Bad"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The template the failed ones pointed at is fine on its own.
    Engine engine;
    // Several cases above nested Good and tried to change it wrongly; their failures must not be
    // held against it.
    EXPECT_TRUE(Resources::Load<Template>("Good"));
}

// A number outside the range its field declares is no reason to refuse the file: the fallback
// stands in, with one warning naming the file, the field and the value, also when the value comes
// from an override of a nested template.
TEST_F(BrokenData, ANumberOutsideItsFieldsRangeFallsBackWithOneWarning) {
    Write("Good.json", R"({"components": [{"type": "TestTree", "fields": {"hp": 7}}]})");
    // A case states both numbers expected in the finished component, so a field the file leaves
    // out is expected at its default of 0 and not at its fallback.
    struct Case {
        const char* fields;
        int hp;
        float height;
        const char* warning;  // after "<file>: ", or nothing for values kept as they are
    };
    // The first two cases use the ends of both ranges, which count as inside. The others lie just
    // outside or far off, up to the largest 32-bit integer, which is still a readable number and
    // so gets a warning where 2147483648 is an error.
    const Case cases[] = {
        {R"({"hp": 1, "height": 50})", 1, 50, nullptr},
        {R"({"hp": 100, "height": 0})", 100, 0, nullptr},
        {R"({"hp": -5})", 3, 0, "components[0] (TestTree).hp: -5 is outside 1..100; 3 is used"},
        {R"({"hp": 0})", 3, 0, "components[0] (TestTree).hp: 0 is outside 1..100; 3 is used"},
        {R"({"hp": 2147483647})", 3, 0, "components[0] (TestTree).hp: 2147483647 is outside 1..100; 3 is used"},
        {R"({"height": -1e9})", 0, 2.5f, "components[0] (TestTree).height: -1000000000 is outside 0..50; 2.5 is used"},
        {R"({"height": 50.5})", 0, 2.5f, "components[0] (TestTree).height: 50.5 is outside 0..50; 2.5 is used"},
    };
    Engine engine;
    for (const Case& c : cases) {
        Write("Bad.json", std::string(R"({"components": [{"type": "TestTree", "fields": )") + c.fields + "}]}");
        LogCapture log;
        // The load has to succeed in every case: a number out of range costs a warning, not the
        // file.
        auto t = Resources::Load<Template>("Bad");
        ASSERT_TRUE(t) << Resources::LastError();
        TestTree* tree = t->Instantiate(nullptr)->GetComponent<TestTree>();
        EXPECT_EQ(tree->hp, c.hp) << c.fields;
        EXPECT_EQ(tree->height, c.height) << c.fields;
        if (!c.warning) {
            EXPECT_TRUE(log.lines().empty()) << c.fields;
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u) << c.fields;
        EXPECT_NE(log.lines()[0].find((dir_ / "Bad.json").string() + ": " + c.warning), std::string::npos) << log.lines()[0];
        // The file is read once: another instance says nothing more.
        t->Instantiate(nullptr);
        // Neither a second instance nor a second load may repeat the warning, which belongs to
        // reading the file.
        EXPECT_TRUE(Resources::Load<Template>("Bad"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    Write("Bad.json", R"({"children": [{"template": "Good", "overrides": [{"at": "", "components": [{"type": "TestTree", "fields": {"hp": 1000}}]}]}]})");
    LogCapture log;
    auto t = Resources::Load<Template>("Bad");
    ASSERT_TRUE(t) << Resources::LastError();
    // Good.json sets hp to 7, but the result is 3: the refused 1000 is replaced by the field's
    // fallback, which then overrides the nested value like any other number.
    EXPECT_EQ(t->Instantiate(nullptr)->child(0)->GetComponent<TestTree>()->hp, 3);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("children[0].overrides[0].components[0] (TestTree).hp: 1000 is outside 1..100; 3 is used"),
              std::string::npos) << log.lines()[0];
}

TEST_F(BrokenData, ALinkOutOfTheDataFolderIsRefusedLikeDotDot) {
    // A sibling of the data folder whose path begins with the same characters, so comparing path
    // text as a plain prefix would wrongly count it as inside.
    const fs::path outside = dir_.string() + "-outside";
    fs::create_directories(outside / "Items");
    std::ofstream(outside / "Secret.json") << R"({"name": "secret"})";
    std::ofstream(outside / "Items" / "Tree.json") << R"({"name": "tree"})";
    Write("Inner.json", R"({"name": "inner"})");
    fs::create_symlink(outside / "Secret.json", dir_ / "Secret.json");
    // The second way out: here the file itself is an ordinary one and a folder on the way to it is
    // the link, so checking only the last part of the path would miss it.
    fs::create_directory_symlink(outside / "Items", dir_ / "Items");
    fs::create_symlink(dir_ / "Inner.json", dir_ / "Alias.json");
    LogCapture log;
    for (const char* path : {"Secret", "Items/Tree"}) {
        EXPECT_FALSE(Resources::Load<Template>(path)) << path;
        EXPECT_NE(Resources::LastError().find("leaves the data folder through a link"), std::string::npos)
            << Resources::LastError();
    }
    // One line for each of the two refused paths.
    EXPECT_EQ(log.Count("links out of the data folder are refused"), 2);
    // A link that stays inside is fine.
    EXPECT_TRUE(Resources::Load<Template>("Alias")) << Resources::LastError();
    // TearDown deletes only dir_, and remove_all removes links without following them, so the
    // outside folder has to be deleted here.
    fs::remove_all(outside);
}

TEST_F(BrokenData, AResourceThatCouldNotBeReadIsTriedAgainAtTheNextRequest) {
    // A folder under the file's name exists but has no content to read, which gives a read failure
    // that does not depend on file permissions.
    fs::create_directories(dir_ / "Later.json");  // not a file: it cannot be read
    LogCapture log;
    EXPECT_FALSE(Resources::Load<Template>("Later"));
    EXPECT_FALSE(Resources::Load<Template>("Later"));
    EXPECT_EQ(log.Count("Later.json"), 1) << "the same failure is logged once";
    fs::remove(dir_ / "Later.json");
    // Written directly because Write would clear the cache, and the point is that a failed read is
    // not remembered as the final answer.
    std::ofstream(dir_ / "Later.json") << R"({"name": "later"})";  // readable now, no cache cleared
    EXPECT_TRUE(Resources::Load<Template>("Later")) << Resources::LastError();
}

TEST_F(BrokenData, AFileThatMultipliesObjectsBeyondTheBoundIsRefused) {
    // Each level holds ten of the next: 10^6 objects in the top one.
    Write("L6.json", R"({"name": "leaf"})");
    // Counting the inner objects too, each level holds 1 + 10 times the next: L6 has 1, L5 11, L4
    // 111, L3 1111, L2 11111, L1 111111 and L0 1111111.
    for (int level = 5; level >= 0; --level) {
        std::string text = R"({"children": [)";
        for (int i = 0; i < 10; ++i) text += std::string(i ? "," : "") + R"({"template": "L)" + std::to_string(level + 1) + "\"}";
        Write("L" + std::to_string(level) + ".json", text + "]}");
    }
    Resources::ClearCache();
    EXPECT_TRUE(Resources::Load<Template>("L2"));  // 11111 objects
    // L1 with its 111111 objects is already over the bound of 100000, so L0 must be refused
    // although every file involved is tiny.
    EXPECT_FALSE(Resources::Load<Template>("L0"));
    EXPECT_NE(Resources::LastError().find("more than 100000 objects"), std::string::npos) << Resources::LastError();
}

TEST_F(BrokenData, ScenesReportTheirErrorsTooAndStayEmpty) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A scene is an object with an "objects" list, so places start at "objects[n]" where a
    // template's would start at its root.
    const Case cases[] = {
        {R"([])", "a scene file is an object"},
        {R"({"objects": {}})", "objects: expected an array"},
        {R"({"object": []})", "object: unknown member"},
        {R"({"objects": [{"name": "A", "components": [{"type": "TestSpawner", "fields": {"anchor": ""}}]}]})",
         "objects[0].components[0] (TestSpawner).anchor: a scene has no root object"},
        {R"({"objects": [{"name": "A"}, {"template": "Nope"}]})", "objects[1]: template \"Nope\": "},
    };
    // One engine serves all cases, which works because a failed load leaves the world as it was.
    Engine engine;
    InstallSceneFiles(engine.world());
    for (const Case& c : cases) {
        Write("Scenes/Broken.json", c.text);
        LogCapture log;
        EXPECT_FALSE(engine.world().LoadSceneNow("Broken")) << c.text;
        // In the last case the first object is valid and only the second is not, and still nothing
        // is created: a scene is built only after its whole file has been read without error.
        EXPECT_TRUE(engine.world().activeScene().roots().empty());  // the empty first scene stays
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].find("Scenes/Broken.json: "), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.error), std::string::npos) << c.text << "\n  gave: " << log.lines()[0];
    }
}

// A nested template has to offer its objects as data, so that overrides and links can be checked
// while the outer file loads. One made by a function has nothing to look at before it runs, and is
// refused with a message that says so.
TEST_F(BrokenData, CodeTemplatesCannotBeNestedInData) {
    Write("Bad.json", R"({"children": [{"template": "Coded"}]})");
    // Puts the template into Resources under a name without any file, so Bad.json does find
    // "Coded" and the error is about its kind, not about a missing file.
    Resources::Put<Template>("Coded", std::make_shared<CodeTemplate>("Coded", [](World& w, SceneObject* p) {
                                 return w.NewObject("coded", p, false);
                             }));
    EXPECT_FALSE(Resources::Load<Template>("Bad"));
    EXPECT_NE(Resources::LastError().find("children[0]: template \"Coded\": it is made by code"), std::string::npos)
        << Resources::LastError();
}

}  // namespace
