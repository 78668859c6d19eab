// The checked form of a template or scene file: what the reader makes of the JSON text at load, and
// what the builder turns into scene objects at every instantiation. Everything that can be wrong
// with the data (types, names, links, resources, nested templates) is found by the reader, so
// building cannot fail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Fields.h"

namespace platform {

class DataTemplate;
class SceneObject;
class World;

// One field value, of the field's type.
struct DataValue {
    const FieldType* type = nullptr;
    int i = 0;  // Int, Enum
    float f = 0;
    bool b = false;
    std::string s;
    float v[4] = {0, 0, 0, 0};  // Vec2..Vec4, Color
    uint32_t bits = 0;          // Layers
    // ObjectLink, ComponentLink: the target as child indices from the file's root (after the reader
    // resolved `linkText`); no target when `linkNull`.
    bool linkNull = true;
    std::string linkText;
    std::string where;  // place in the file, for messages about the link
    std::vector<size_t> link;
    std::shared_ptr<void> resource;
    MethodArg arg;                 // Arg
    std::vector<DataValue> items;  // List elements; Record members given in the data
    std::vector<const RecordMember*> members;  // Record: the member of each of `items`
};

struct DataField {
    const FieldDesc* desc = nullptr;
    DataValue value;
};

// A component to add (plain objects), or one to change (overrides of a nested template's objects).
struct DataComponent {
    const ComponentInfo* info = nullptr;
    size_t index = 0;  // overrides: which of the target object's components
    std::optional<bool> enabled;
    std::vector<DataField> fields;
};

// Object settings; a plain object has them all, a nested template's entry only those it changes.
struct DataPlacement {
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
};

// Changes to an object inside a nested template.
struct DataOverride {
    std::vector<size_t> at;  // child indices from the nested template's root
    DataPlacement set;
    std::vector<DataComponent> components;
};

struct DataNode {
    std::string name;
    bool hasName = false;
    DataPlacement set;
    // Plain object: its components. Nested template: changes to the components of its root.
    std::vector<DataComponent> components;
    // Plain object: its children. Nested template: children added after the template's own.
    std::vector<DataNode> children;
    std::shared_ptr<const DataTemplate> nested;
    std::vector<DataOverride> overrides;
};

namespace data {

// Reads a whole file. `isScene`: the text is {"objects": [...]} and the returned node is a nameless
// holder of the top-level objects; otherwise the text is the root object. `defaultRootName` names a
// template root without "name". On failure returns false with a message naming `file` and the place.
bool ReadFile(std::string_view text, const std::string& file, bool isScene, const std::string& defaultRootName,
              DataNode& out, size_t& objectCount, std::string& error);

// The node's name, children and component types as an instance would have them (a nested
// template's entry shows the template's root with the entry's changes).
const std::string& NameOf(const DataNode& n);
size_t ChildCount(const DataNode& n);
const DataNode& ChildAt(const DataNode& n, size_t i);
std::vector<const ComponentInfo*> ComponentsOf(const DataNode& n);

// Builds the objects of `n` under `parent` (not awake) and returns the top one.
SceneObject* BuildObjects(World& world, const DataNode& n, SceneObject* parent);

// Where links of one file point from: the root of a template instance, or the top-level objects of
// a scene.
struct LinkRoot {
    SceneObject* root = nullptr;
    const std::vector<SceneObject*>* tops = nullptr;
};
// Sets the field values of the objects `BuildObjects` made for `n`.
void ApplyValues(const DataNode& n, SceneObject* object, const LinkRoot& links);

}  // namespace data
}  // namespace platform
