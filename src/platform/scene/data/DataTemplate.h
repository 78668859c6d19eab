// Templates and scenes as JSON files under data/.
//
// A template "Items/TreeHeight" is the file data/Items/TreeHeight.json, one object entry (its root):
//
//   {
//     "name": "TreeHeight",                  default: the file's name for the root, "Object" below it
//     "tag": "Tree",                         default "Untagged"
//     "layer": "Tree",                       a physics layer name, or its number 0..31; default 0
//     "active": true,                        default true
//     "position": [0, 0, 0],                 local, metres
//     "rotation": [0, 90, 0],                local Euler angles, degrees (z, then x, then y)
//     "scale": [1, 1, 1],                    or one number for all three
//     "components": [
//       {"type": "Tree", "enabled": true, "fields": {"m_iHp": 3, "treeType": "TreeHeight",
//                                                   "model": "Model", "animator": "Model/Body"}}
//     ],
//     "children": [ {"name": "Model", ...}, ... ]
//   }
//
// Components are registered behaviour types (AXE_COMPONENT) and "fields" sets their declared fields:
//   whole numbers (32-bit) and numbers; true/false; strings; enumerations by member name ("TreeMid");
//   vectors as arrays [x, y] / [x, y, z] / [x, y, z, w]; colours as "#rrggbb", "#rrggbbaa" or
//   [r, g, b] / [r, g, b, a] in 0..1; sets of physics layers as arrays of layer names ["Tree", "Obstacle"];
//   lists as arrays of their elements;
//   links to objects and to components as paths of object names from the root of the file ("" is the
//   root itself, "Model/Axe" its child Model's child Axe; a component link takes the first component
//   of its type on that object), null for none;
//   resources as resource paths ("Materials/Leaf"), loaded with the loader of the field's resource kind,
//   null for none; method arguments as null, true/false, a number or a string; records as objects of
//   their members ({"target": "Panel/Ok", "method": "Hide"}; members left out keep their defaults).
//
// An entry that names another template places an instance of it:
//
//   {"template": "Items/TreeHeight", "name": "Tree1", "position": [3, 0, 2], "active": false,
//    "components": [{"type": "Tree", "fields": {"m_iHp": 5}}],         changes to the root's components
//    "overrides": [{"at": "Model", "rotation": [0, 45, 0],             changes further down, by path
//                   "components": [{"type": "MeshRenderer", "fields": {"castShadows": false}}]}],
//    "children": [...]}                                                 added after the template's own
//
// It may set the root's name, tag, layer, active flag and placement; "components" entries change the
// fields (and the enabled flag) of the components the object already has: the n-th entry of a type
// changes the n-th component of that type. Paths in "at" start at the nested template's root; link
// values always start at the root of the file they are written in, and reach into nested instances
// by the names their objects have there.
//
// A scene "PlayScene" is the file data/Scenes/PlayScene.json: {"objects": [entries...]}, the top-level
// objects of the scene in order; its links start at the scene's top level ("Canvas/Toast").
//
// Members whose name starts with "//" are comments. Anything else that is wrong is a load error that
// names the file and the place in it, and the load returns nothing:
//   data/Level/Level1.json: children[2].components[0] (TreeSpawner).treeList[1]: no object at "Patch/Tree9"
// Everything is checked at load (links, component types of links, resources and nested templates,
// which load with it), so instantiating a loaded template always succeeds. A number outside the range
// its field declares (Fields::Within) is no load error: the field's fallback stands in, said in one
// warning at the load:
//   data/Level/Level3.json: children[3].children[0].components[0] (TreeSpawner).treeCount: -5 is outside 0..200; 3 is used
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Template.h"

namespace platform {

struct DataNode;

// A template read from data.
class DataTemplate : public Template {
public:
    DataTemplate();
    ~DataTemplate() override;

    const DataNode& root() const { return *root_; }
    // Objects one instance makes (nested templates included).
    size_t objectCount() const { return objectCount_; }

    // Reads a template from text. `resourcePath` names it; `file` is shown in messages. Nested
    // templates are loaded through Resources. Returns nullptr with the message in `error`.
    static std::shared_ptr<DataTemplate> Parse(std::string_view text, const std::string& resourcePath,
                                               const std::string& file, std::string& error);

protected:
    SceneObject* Build(World& world, SceneObject* parent) const override;

private:
    std::unique_ptr<DataNode> root_;
    size_t objectCount_ = 0;
};

// More objects than this in one template or scene is a load error (nested templates multiply).
constexpr size_t kMaxDataObjects = 100000;
// Templates open inside each other at once, at most.
constexpr size_t kMaxTemplateNesting = 32;

}  // namespace platform
