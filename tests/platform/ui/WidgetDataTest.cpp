// What scene and template data reach: every widget's fields by name, a button's actions as a list
// of records, and pictures by resource path.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"

using namespace uitest;

namespace {

class Counter : public Behaviour {
public:
    float got = -1;
    void Add(float v) { got = v; }
    static void Declare(Fields<Counter>& f) { f.Method("Add", &Counter::Add); }
};

}  // namespace

// The button action further down knows this class only by the string "Counter", and the
// registration is what lets that name be found.
AXE_COMPONENT(Counter);

namespace {

// Reports a missing component or field without stopping, since ASSERT cannot be used in a function
// returning a value. The static empty descriptor keeps the returned reference valid in that case.
const FieldDesc& FieldOf(const char* component, const char* field) {
    const ComponentInfo* info = ComponentRegistry::Get().Find(component);
    EXPECT_NE(info, nullptr) << component;
    const FieldDesc* f = info ? info->FindField(field) : nullptr;
    EXPECT_NE(f, nullptr) << component << "." << field;
    static const FieldDesc none;
    return f ? *f : none;
}

// Gives a pointer into the record's own member list, or null for an unknown name, which the caller
// must check.
const RecordMember* MemberOf(const FieldType& record, const char* name) {
    for (const RecordMember& m : record.members)
        if (m.name == name) return &m;
    return nullptr;
}

class WidgetDataTest : public UiScene {};

}  // namespace

TEST_F(WidgetDataTest, EveryWidgetDeclaresItsFields) {
    struct Case {
        const char* component;
        const char* field;
        FieldKind kind;
    } cases[] = {
        {"Canvas", "renderMode", FieldKind::Enum},          {"Canvas", "referenceResolution", FieldKind::Vec2},
        {"Canvas", "matchWidthOrHeight", FieldKind::Float}, {"UIRect", "anchorMin", FieldKind::Vec2},
        {"UIRect", "pivot", FieldKind::Vec2},                {"UIRect", "sizeDelta", FieldKind::Vec2},
        {"UIRect", "anchoredPosition", FieldKind::Vec2},     {"Text", "text", FieldKind::String},
        {"Text", "color", FieldKind::Color},                 {"Text", "font", FieldKind::Resource},
        {"Text", "horizontalAlign", FieldKind::Enum},        {"Text", "outlineWidth", FieldKind::Float},
        {"Image", "sprite", FieldKind::Resource},            {"Image", "fillAmount", FieldKind::Float},
        {"Image", "fillMethod", FieldKind::Enum},            {"Image", "raycastTarget", FieldKind::Bool},
        {"CanvasGroup", "alpha", FieldKind::Float},          {"CanvasGroup", "blocksRaycasts", FieldKind::Bool},
        {"Button", "interactable", FieldKind::Bool},         {"Button", "onClick", FieldKind::List},
    };
    for (auto& c : cases) {
        const FieldDesc& f = FieldOf(c.component, c.field);
        // Must be ASSERT: the next line follows the pointer.
        ASSERT_NE(f.type, nullptr) << c.component << "." << c.field;
        EXPECT_EQ(f.type->kind, c.kind) << c.component << "." << c.field;
    }
    // The Resource kind alone does not say what may be assigned, so the field's type also names
    // the sort of resource.
    EXPECT_EQ(FieldOf("Image", "sprite").type->resourceKind, "sprite");
    EXPECT_EQ(FieldOf("Text", "font").type->resourceKind, "font");
    // Starts at a different value, so the comparison below proves that the name lookup wrote its
    // result.
    VAlign top = VAlign::Middle;
    EXPECT_TRUE(EnumFromName("Top", top));
    EXPECT_EQ(top, VAlign::Top);
    FillMethod radial{};
    EXPECT_TRUE(EnumFromName("Radial360", radial));
    EXPECT_EQ(radial, FillMethod::Radial360);
}

TEST_F(WidgetDataTest, ButtonActionsAreWrittenAsRecordsAndRunWhenClicked) {
    // As a template loader writes [{"target": "Manager", "component": "Counter", "method": "Add", "arg": 3}]:
    SceneObject* manager = NewObject("Manager");
    Counter* counter = manager->AddComponent<Counter>();
    Button* b = AddButton("Go", {0, 0}, {200, 100});
    const FieldDesc& onClick = FieldOf("Button", "onClick");
    // The types nest: onClick is a list, its element type is a record, and the record's members
    // describe the single values of an action.
    ASSERT_EQ(onClick.type->element->kind, FieldKind::Record);
    const FieldType& record = *onClick.type->element;
    void* list = onClick.address(b);
    // The entry has to exist before its address is taken, so resize comes before at. From here the
    // action is filled in through untyped pointers alone, as a loader would do it.
    onClick.type->resize(list, 1);
    void* action = onClick.type->at(list, 0);
    const RecordMember* target = MemberOf(record, "target");
    const RecordMember* component = MemberOf(record, "component");
    const RecordMember* method = MemberOf(record, "method");
    const RecordMember* arg = MemberOf(record, "arg");
    ASSERT_TRUE(target && component && method && arg);
    // The writes below cast untyped pointers, and a wrong type there would corrupt memory. That is
    // why the kinds of target, component and arg are asserted before anything is written.
    ASSERT_EQ(target->type->kind, FieldKind::ObjectLink);
    ASSERT_EQ(component->type->kind, FieldKind::String);
    ASSERT_EQ(arg->type->kind, FieldKind::Arg);
    // The link is set through its type's own function, so this code need not know how a link is
    // stored.
    target->type->setObject(target->address(action), manager);
    *static_cast<std::string*>(component->address(action)) = "Counter";
    *static_cast<std::string*>(method->address(action)) = "Add";
    MethodArg three;
    three.kind = MethodArg::Kind::Int;  // a JSON 3 is a whole number; the method takes a float
    three.i = 3;
    *static_cast<MethodArg*>(arg->address(action)) = three;

    // Down and up on the same pixel take two frames. The click must find the object, component and
    // method from the record and turn the whole number 3 into a float, taking got from -1 to 3.
    Tap(Px({0, 0}), Px({0, 0}));
    EXPECT_FLOAT_EQ(counter->got, 3);
}

TEST_F(WidgetDataTest, FillAmountFromDataReadsClamped) {
    ui::Image* img = Widget("Bar", {0, 0}, {100, 10})->object().AddComponent<ui::Image>();
    // Writing through the descriptor goes past SetFillAmount and its clamp, so the getter has to
    // clamp as well: a stored 7 reads as 1 and -2 as 0.
    const FieldDesc& f = FieldOf("Image", "fillAmount");
    *static_cast<float*>(f.address(img)) = 7;
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    *static_cast<float*>(f.address(img)) = -2;
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
}

TEST(SpriteResource, LoadsAPngByPathAndRefusesWhatIsNotOne) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("axe_sprites_" + std::to_string(::getpid()));
    fs::create_directories(root / "Sprites");
    // The pixel picture, not the widget: both namespaces are open, so the name must be qualified.
    // Unequal sides would reveal a swapped width and height.
    platform::Image dot(3, 2, Color(1, 0, 0));
    std::string err;
    ASSERT_TRUE(dot.SavePng((root / "Sprites" / "Dot.png").string(), err)) << err;
    {
        // The name and extension are right and only the content is wrong, so the refusal has to
        // come from reading the file.
        std::ofstream bad(root / "Sprites" / "Bad.png");
        bad << "not a picture";
    }
    // The root is shared by the whole process, so it is kept here and put back for the tests that
    // run later.
    const fs::path before = Resources::Root();
    Resources::SetRoot(root);
    // The path is relative to the root and leaves out the .png extension.
    auto s = Resources::Load<Sprite>("Sprites/Dot");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 3);
    EXPECT_EQ(s->height(), 2);
    EXPECT_EQ(s->image()->GetPixel(0, 0), Color(1, 0, 0));
    {
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Sprite>("Sprites/Missing"));
        EXPECT_FALSE(Resources::Load<Sprite>("Sprites/Bad"));
        // A path that climbs above the root must load nothing.
        EXPECT_FALSE(Resources::Load<Sprite>("../Sprites/Dot"));
        EXPECT_TRUE(log.Contains("Missing"));
        EXPECT_TRUE(log.Contains("Bad"));
    }
    // Put back before the folder is deleted, so the root does not point at a folder that is gone.
    Resources::SetRoot(before);
    fs::remove_all(root);
}
