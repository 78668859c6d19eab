// Reading and checking template and scene files (the format is described in DataTemplate.h).
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/scene/data/DataNode.h"
#include "platform/scene/data/DataTemplate.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"

namespace platform::data {

// Defined with the template loader (it knows which templates are being read).
std::shared_ptr<const DataTemplate> LoadNested(const std::string& path, std::string& error);

namespace {

// The layer called `name`, or -1.
int LayerByName(std::string_view name) { return Layers::NameToLayer(name); }

// Turns an ABI type name into a readable one for messages, for example "3Foo" into "Foo". A name
// that cannot be demangled comes back unchanged, so the caller has something to print either way.
std::string Demangle(const std::string& name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    // __cxa_demangle allocates its result with malloc, so it must be released with free and only
    // after the copy into `out`. It is null on failure, which free accepts.
    std::free(d);
    return out;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Extends a place in the file by a member name. The root of a template has the empty place, so
// Member("", "tag") gives "tag" without a leading dot, while Member("children[2]", "tag") gives
// "children[2].tag".
std::string Member(const std::string& where, std::string_view name) {
    return where.empty() ? std::string(name) : where + "." + std::string(name);
}

std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A key that starts with "//" is a remark in the data. rfind with position 0 tests only the start
// of the key, so "//note" counts and "a//b" does not. Each loop over the members of an entry,
// override, component, "fields" or record has to skip these keys before it reports unknown ones.
bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// A prototype of each component type, never attached to an object: asks "is this type a T?" for
// component links before anything is built. They are never destroyed, so no destructor runs during
// the program's exit while the statics it may touch are already gone.
const Behaviour& Prototype(const ComponentInfo& info) {
    // Keyed by the address of the ComponentInfo, so one prototype is made per registered type, on
    // the first link check that meets it, and reused for later files.
    static auto* prototypes = new std::map<const ComponentInfo*, Behaviour*>();
    Behaviour*& p = (*prototypes)[&info];
    if (!p) p = info.make().release();
    return *p;
}

// Where a path leads: the child index taken at each level, and the node reached. `node` points
// into the tree being read or into a nested template, so it is for use during reading only. What
// is kept afterwards is `indices`, which stay right when the tree is moved.
struct ResolvedPath {
    std::vector<size_t> indices;
    const DataNode* node = nullptr;
};

// Object names separated by '/' from `root`; "" is root itself. The first child with a name wins,
// as SceneObject::FindChild does.
std::optional<ResolvedPath> Resolve(const DataNode& root, std::string_view path) {
    ResolvedPath r;
    r.node = &root;
    // The empty path succeeds with no indices, which is different from the nullopt of a path that
    // leads nowhere.
    if (path.empty()) return r;
    while (true) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are refused, so "/A", "A/" and "A//B" all fail. It follows that an object
        // named "" cannot be reached by a path, nor one with '/' in its name.
        if (part.empty()) return std::nullopt;
        const DataNode* next = nullptr;
        // Children are counted and fetched through ChildCount and ChildAt, so a path can run
        // through a nested template's own objects as well as the children its entry adds.
        size_t n = ChildCount(*r.node);
        for (size_t i = 0; i < n; ++i) {
            const DataNode& c = ChildAt(*r.node, i);
            if (NameOf(c) == part) {
                next = &c;
                r.indices.push_back(i);
                // The search does not come back to try a later child of the same name. With two
                // children "A" where only the second holds "B", the path "A/B" fails.
                break;
            }
        }
        if (!next) return std::nullopt;
        r.node = next;
        if (slash == std::string_view::npos) return r;
        path = path.substr(slash + 1);
    }
}

// Reads one file in two passes. ReadEntry first walks the JSON recursively, fills the DataNode
// tree and stores object and component links as text; ResolveLinks then walks the finished tree
// and turns that text into child indices. Each step returns false on the first problem, with the
// message left in `error_`. One Reader serves one file, since the object count and the error
// belong to it.
class Reader {
public:
    // Keeps a reference to `file`, so the string has to outlive the Reader; a temporary must not
    // be passed.
    Reader(const std::string& file, bool isScene) : file_(file), isScene_(isScene) {}

    const std::string& error() const { return error_; }
    size_t objects() const { return objects_; }

    // Records the message and returns false, so a caller can fail with a single return statement.
    // A second call overwrites the first message, which is why callers have to stop at the first
    // failure.
    bool Fail(const std::string& where, const std::string& what) {
        error_ = file_ + ": " + (where.empty() ? "" : where + ": ") + what;
        return false;
    }

    bool ReadScene(const JsonValue& j, DataNode& root) {
        if (!j.is_object()) return Fail("", "a scene file is an object {\"objects\": [...]}, not " + JsonTypeName(j));
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects" && !IsComment(it.key()))
                return Fail(it.key(), "unknown member; a scene file has only \"objects\"");
        auto objects = j.find("objects");
        if (objects == j.end()) return Fail("", "a scene file needs \"objects\", the list of its top-level objects");
        if (!objects->is_array()) return Fail("objects", "expected an array of object entries, found " + JsonTypeName(*objects));
        // The list is sized once before the entries are read, so the references handed to
        // ReadEntry stay valid. An empty "objects" gives a scene without objects. The holder
        // `root` is not counted as an object itself.
        root.children.resize(objects->size());
        for (size_t i = 0; i < objects->size(); ++i)
            if (!ReadEntry((*objects)[i], Index("objects", i), "Object", root.children[i])) return false;
        // Runs after the last entry, because a link in the first object may name one that comes
        // later in the list. The holder is the starting point, so the first part of a path is the
        // name of a top-level object.
        return ResolveLinks(root, root);
    }

    bool ReadTemplate(const JsonValue& j, const std::string& defaultName, DataNode& root) {
        if (!ReadEntry(j, "", defaultName, root)) return false;
        return ResolveLinks(root, root);
    }

private:
    bool CountObjects(const std::string& where, size_t n) {
        // Called as soon as an entry is known, before its children are read, so an oversized file
        // is refused early. A nested template adds its whole object count, a plain object adds 1;
        // exactly kMaxDataObjects is still accepted.
        objects_ += n;
        if (objects_ > kMaxDataObjects)
            return Fail(where, "more than " + std::to_string(kMaxDataObjects) + " objects in one file (nested templates included)");
        return true;
    }

    // Reads one object and, by recursion, the objects below it. The order matters: the nested
    // template is loaded before "components" and "overrides", which are checked against its
    // contents, and "children" comes last.
    bool ReadEntry(const JsonValue& j, const std::string& where, const std::string& defaultName, DataNode& n) {
        if (!j.is_object()) return Fail(where, "expected an object entry, found " + JsonTypeName(j));
        auto tmpl = j.find("template");
        bool nested = tmpl != j.end();
        static const char* const kPlain[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (IsComment(k)) continue;
            // "template" and "overrides" are known only when the entry names a template. A plain
            // entry with "overrides" falls through to a message of its own, as the general one
            // would not explain what is wrong.
            bool known = std::find(std::begin(kPlain), std::end(kPlain), k) != std::end(kPlain) ||
                         (nested && (k == "template" || k == "overrides"));
            if (known) continue;
            if (k == "overrides") return Fail(Member(where, k), "only an entry that names a \"template\" has overrides");
            return Fail(Member(where, k), "unknown member; an object entry has name, tag, layer, active, position, "
                                          "rotation, scale, components, children (and template, overrides)");
        }

        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) return Fail(Member(where, "name"), "expected a string, found " + JsonTypeName(*it));
            n.name = it->get<std::string>();
            // Set even when the given name is "". For a nested template this flag decides between
            // the entry's name and the one in the template, see NameOf.
            n.hasName = true;
        }
        if (!ReadPlacement(j, where, n.set)) return false;

        if (nested) {
            if (!tmpl->is_string()) return Fail(Member(where, "template"), "expected a resource path, found " + JsonTypeName(*tmpl));
            std::string path = tmpl->get<std::string>();
            std::string why;
            // The loaded template is held by shared_ptr to const: other entries may refer to the
            // same one, so this entry's changes are stored in `n` and not written into the
            // template.
            n.nested = LoadNested(path, why);
            if (!n.nested) return Fail(where, "template " + Quote(path) + ": " + why);
            if (!CountObjects(where, n.nested->objectCount())) return false;
            // Passing `&n` makes these entries changes to components that the template's root
            // already has. `n.nested` must be set by now, since ComponentsOf reads the types from
            // it.
            if (!ReadComponents(j, where, &n, n.components)) return false;
            // Overrides are read while `n.children` is still empty. "at" can therefore reach only
            // objects of the template itself, not the children this entry adds, which set up their
            // own values in "children".
            if (auto it = j.find("overrides"); it != j.end()) {
                std::string ow = Member(where, "overrides");
                if (!it->is_array()) return Fail(ow, "expected an array, found " + JsonTypeName(*it));
                n.overrides.resize(it->size());
                for (size_t i = 0; i < it->size(); ++i)
                    if (!ReadOverride((*it)[i], Index(ow, i), n, n.overrides[i])) return false;
            }
        } else {
            // Only a plain object takes the default name. A nameless nested entry leaves `name`
            // empty and shows the name of the template's root; this holds for a template file
            // whose root is itself a nested template, too.
            if (!n.hasName) n.name = defaultName;
            if (!CountObjects(where, 1)) return false;
            if (!ReadComponents(j, where, nullptr, n.components)) return false;
        }

        if (auto it = j.find("children"); it != j.end()) {
            std::string cw = Member(where, "children");
            if (!it->is_array()) return Fail(cw, "expected an array of object entries, found " + JsonTypeName(*it));
            n.children.resize(it->size());
            for (size_t i = 0; i < it->size(); ++i)
                if (!ReadEntry((*it)[i], Index(cw, i), "Object", n.children[i])) return false;
        }
        return true;
    }

    // Reads the changes to one object inside the template of `entry`, whose `nested` must be set.
    // There is no "name" and no "template" here, so an override cannot rename an object or alter
    // its children or component types. Resolve and ComponentsOf rely on this when they look at the
    // template's nodes without applying overrides.
    bool ReadOverride(const JsonValue& j, const std::string& where, const DataNode& entry, DataOverride& o) {
        if (!j.is_object()) return Fail(where, "expected an object, found " + JsonTypeName(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* const kKnown[] = {"at", "tag", "layer", "active", "position", "rotation", "scale", "components"};
            if (IsComment(it.key()) || std::find(std::begin(kKnown), std::end(kKnown), it.key()) != std::end(kKnown)) continue;
            return Fail(Member(where, it.key()),
                        "unknown member; an override has at, tag, layer, active, position, rotation, scale, components");
        }
        auto at = j.find("at");
        if (at == j.end() || !at->is_string())
            return Fail(Member(where, "at"), "expected the path of an object in the template (\"\" for its root)");
        // Paths in "at" start at the nested template's root (as this entry shows it).
        auto target = Resolve(entry, at->get_ref<const std::string&>());
        if (!target) return Fail(Member(where, "at"), "no object at " + Quote(at->get_ref<const std::string&>()) +
                                                     " in template " + Quote(entry.nested->path()));
        // The indices count from the template's root, whose own name is not part of the path. With
        // "at": "Arm/Hand", where Arm is the third child and Hand its first, `at` becomes {2, 0};
        // "" leaves it empty and means the root.
        o.at = target->indices;
        if (!ReadPlacement(j, where, o.set)) return false;
        return ReadComponents(j, where, target->node, o.components);
    }

    // Fills only the settings present in `j`; the others stay empty optionals, so an override can
    // tell "not mentioned" from a value that happens to equal the default.
    bool ReadPlacement(const JsonValue& j, const std::string& where, DataPlacement& p) {
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) return Fail(Member(where, "tag"), "expected a string, found " + JsonTypeName(*it));
            p.tag = it->get<std::string>();
        }
        if (auto it = j.find("layer"); it != j.end()) {
            int layer = -1;
            if (it->is_string()) {
                layer = LayerByName(it->get_ref<const std::string&>());
                if (layer < 0) return Fail(Member(where, "layer"), "no physics layer is called " + Quote(it->get_ref<const std::string&>()));
            } else {
                std::string why;
                if (!JsonGetInt(*it, layer, why)) return Fail(Member(where, "layer"), "expected a layer name or number, " + why);
                // A number is held to 0..31 so that it names one bit of a 32-bit mask like
                // `DataValue::bits`. Names need no such test here, as an unknown one was already
                // refused as -1.
                if (layer < 0 || layer > 31) return Fail(Member(where, "layer"), "layer " + std::to_string(layer) + " is outside 0..31");
            }
            p.layer = layer;
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return Fail(Member(where, "active"), "expected true or false, found " + JsonTypeName(*it));
            p.active = it->get<bool>();
        }
        Vec3 v;
        auto vec = [&](const char* name, std::optional<Vec3>& out, bool allowNumber) {
            auto it = j.find(name);
            if (it == j.end()) return true;
            // Only "scale" passes `allowNumber`, so "scale": 2 is accepted while "position" and
            // "rotation" demand an array of three numbers.
            if (allowNumber && it->is_number()) {
                float f = 0;
                std::string why;
                if (!JsonGetFloat(*it, f, why)) return Fail(Member(where, name), why);
                out = Vec3(f);
                return true;
            }
            // Writes three floats starting at `v.x`, so x, y and z have to lie next to each other
            // in Vec3. `out` is assigned only after all three were read.
            if (!ReadFloats(*it, 3, Member(where, name), &v.x)) return false;
            out = v;
            return true;
        };
        // The && stops at the first setting that fails, so its message is not overwritten by a
        // later one.
        return vec("position", p.position, false) && vec("rotation", p.rotation, false) && vec("scale", p.scale, true);
    }

    // Reads exactly `n` numbers into `out`, which must have room for them. The length has to
    // match: [1, 2] for a Vec3 fails with "an array of 3 numbers, found an array of 2". If an
    // element fails, those before it have already been written.
    bool ReadFloats(const JsonValue& j, size_t n, const std::string& where, float* out) {
        if (!j.is_array() || j.size() != n)
            return Fail(where, "expected an array of " + std::to_string(n) + " numbers, found " +
                                   (j.is_array() ? "an array of " + std::to_string(j.size()) : JsonTypeName(j)));
        for (size_t i = 0; i < n; ++i) {
            std::string why;
            if (!JsonGetFloat(j[i], out[i], why)) return Fail(Index(where, i), why);
        }
        return true;
    }

    // `target`: the entry whose existing components "components" changes, or nullptr when it adds them.
    bool ReadComponents(const JsonValue& j, const std::string& where, const DataNode* target, std::vector<DataComponent>& out) {
        auto it = j.find("components");
        if (it == j.end()) return true;
        std::string cw = Member(where, "components");
        if (!it->is_array()) return Fail(cw, "expected an array of components, found " + JsonTypeName(*it));
        std::vector<const ComponentInfo*> existing;
        // The component types are taken once for the whole array, in the order the target has
        // them. That order gives `DataComponent::index` its meaning.
        if (target) existing = ComponentsOf(*target);
        // Counts the changes per type within this one array. The entry's own "components" and each
        // override start again at the first component of a type, even if they address the same
        // object.
        std::map<const ComponentInfo*, size_t> seen;
        out.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i)
            if (!ReadComponent((*it)[i], Index(cw, i), target ? &existing : nullptr, seen, out[i])) return false;
        return true;
    }

    bool ReadComponent(const JsonValue& j, const std::string& where, const std::vector<const ComponentInfo*>* existing,
                       std::map<const ComponentInfo*, size_t>& seen, DataComponent& c) {
        if (!j.is_object()) return Fail(where, "expected a component {\"type\": ..., \"fields\": {...}}, found " + JsonTypeName(j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) return Fail(where, "a component needs \"type\", the name of a registered behaviour");
        const std::string& typeName = type->get_ref<const std::string&>();
        c.info = ComponentRegistry::Get().Find(typeName);
        if (!c.info) return Fail(where, "unknown component type " + Quote(typeName));
        // Once the type is known it goes into the place, so messages read like "components[0]
        // (Type).field" and can be understood without counting entries.
        const std::string label = where + " (" + typeName + ")";
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k != "type" && k != "enabled" && k != "fields" && !IsComment(k))
                return Fail(label + "." + k, "unknown member; a component has type, enabled, fields");
        }
        // With components A, B, A on the object and two changes of type A, the first has `want` 0
        // and stops at index 0. The second has `want` 1: index 0 matches the type but `found` is
        // 0, index 2 matches with `found` 1, so `index` is 2. A third has `want` 2, finds nothing,
        // and the message says there are only 2.
        if (existing) {
            // The n-th change of a type goes to the n-th component of that type.
            size_t want = seen[c.info]++, found = 0;
            bool ok = false;
            for (size_t i = 0; i < existing->size(); ++i)
                if ((*existing)[i] == c.info && found++ == want) {
                    c.index = i;
                    ok = true;
                    break;
                }
            if (!ok)
                return Fail(label, want == 0 ? "the object has no " + typeName + " component to change"
                                             : "the object has only " + std::to_string(want) + " " + typeName +
                                                   (want == 1 ? " component" : " components") + " to change");
        }
        if (auto it = j.find("enabled"); it != j.end()) {
            if (!it->is_boolean()) return Fail(label + ".enabled", "expected true or false, found " + JsonTypeName(*it));
            // Left empty when "enabled" is absent, which keeps an unmentioned switch apart from an
            // explicit false.
            c.enabled = it->get<bool>();
        }
        if (auto it = j.find("fields"); it != j.end()) {
            if (!it->is_object()) return Fail(label + ".fields", "expected an object of field values, found " + JsonTypeName(*it));
            for (auto f = it->begin(); f != it->end(); ++f) {
                if (IsComment(f.key())) continue;
                const FieldDesc* desc = c.info->FindField(f.key());
                if (!desc) return Fail(label + "." + f.key(), "unknown field of " + typeName);
                DataField df;
                // `desc`, like `c.info` and the `type` in each value, is a plain pointer into the
                // registered descriptions. These must stay in place for as long as the node is
                // used.
                df.desc = desc;
                if (!ReadValue(f.value(), *desc->type, label + "." + f.key(), df.value)) return false;
                // Limits are applied to the field's own value after it was read. Numbers inside a
                // list or record are read by ReadValue's recursion and do not pass through here.
                if (desc->limits) Limit(*desc->limits, label + "." + f.key(), df.value);
                c.fields.push_back(std::move(df));
            }
        }
        return true;
    }

    // A number outside the range its field declares is no reason to refuse the file: the field's
    // fallback stands in, said once (the file is read once a run).
    void Limit(const NumberLimits& limits, const std::string& where, DataValue& v) {
        const bool whole = v.type->kind == FieldKind::Int;
        // A 32-bit int and a float both fit into a double without rounding, so the test sees
        // exactly the number that was read.
        const double given = whole ? static_cast<double>(v.i) : static_cast<double>(v.f);
        if (limits.Holds(given)) return;
        log::Warn(file_, ": ", where, ": ", limits.Note(given));
        if (whole)
            v.i = static_cast<int>(limits.fallback);
        else
            v.f = static_cast<float>(limits.fallback);
    }

    // Checks `j` against the type `t` and stores it in the member of `v` that belongs to the kind.
    // Lists and records call it again for their parts. `v.type` is set first, because Limit and
    // ResolveLinks choose by it.
    bool ReadValue(const JsonValue& j, const FieldType& t, const std::string& where, DataValue& v) {
        v.type = &t;
        std::string why;
        switch (t.kind) {
            case FieldKind::Int:
                // Fail returns false, so the expression is true on success and otherwise records
                // the message and yields false. The next three kinds work in the same way.
                return JsonGetInt(j, v.i, why) || Fail(where, why);
            case FieldKind::Float:
                return JsonGetFloat(j, v.f, why) || Fail(where, why);
            case FieldKind::Bool:
                return JsonGetBool(j, v.b, why) || Fail(where, why);
            case FieldKind::String:
                return JsonGetString(j, v.s, why) || Fail(where, why);
            case FieldKind::Enum: {
                // The list of names is put together before any test, since both messages below
                // show it.
                std::string names;
                for (const EnumEntry& e : t.enumEntries) names += (names.empty() ? "" : ", ") + std::string(e.name);
                if (!j.is_string()) return Fail(where, "expected one of " + names + ", found " + JsonTypeName(j));
                for (const EnumEntry& e : t.enumEntries)
                    if (j.get_ref<const std::string&>() == e.name) {
                        // Stores the value declared for the entry, not its position in the list.
                        // The name has to match exactly, including case.
                        v.i = e.value;
                        return true;
                    }
                return Fail(where, Quote(j.get_ref<const std::string&>()) + " is not one of " + names);
            }
            case FieldKind::Vec2:
                return ReadFloats(j, 2, where, v.v);
            case FieldKind::Vec3:
                return ReadFloats(j, 3, where, v.v);
            case FieldKind::Vec4:
                return ReadFloats(j, 4, where, v.v);
            case FieldKind::Color: {
                if (j.is_string()) {
                    Color c;
                    if (!Color::FromHex(j.get<std::string>(), c))
                        return Fail(where, Quote(j.get_ref<const std::string&>()) + " is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
                    v.v[0] = c.r, v.v[1] = c.g, v.v[2] = c.b, v.v[3] = c.a;
                    return true;
                }
                // Three numbers leave the alpha at this 1, so [1, 0, 0] is opaque red; four
                // numbers overwrite it.
                v.v[3] = 1;
                if (j.is_array() && j.size() == 3) return ReadFloats(j, 3, where, v.v);
                if (j.is_array() && j.size() == 4) return ReadFloats(j, 4, where, v.v);
                return Fail(where, "expected a colour \"#rrggbb[aa]\" or [r, g, b(, a)], found " + JsonTypeName(j));
            }
            case FieldKind::Layers: {
                if (!j.is_array()) return Fail(where, "expected an array of physics layer names, found " + JsonTypeName(j));
                for (size_t i = 0; i < j.size(); ++i) {
                    if (!j[i].is_string()) return Fail(Index(where, i), "expected a physics layer name, found " + JsonTypeName(j[i]));
                    int layer = LayerByName(j[i].get_ref<const std::string&>());
                    if (layer < 0) return Fail(Index(where, i), "no physics layer is called " + Quote(j[i].get_ref<const std::string&>()));
                    // Each name sets one bit: layers 0 and 3 give 1 | 8 = 9. Naming a layer twice
                    // changes nothing, and an empty array gives 0.
                    v.bits |= 1u << layer;
                }
                return true;
            }
            case FieldKind::ObjectLink:
            case FieldKind::ComponentLink:
                // Null leaves `linkNull` true, so the link has no target. The empty string is a
                // real path, so the two must be kept apart.
                if (j.is_null()) return true;
                if (!j.is_string()) return Fail(where, "expected the path of an object (\"\" for the root) or null, found " + JsonTypeName(j));
                v.linkNull = false;
                v.linkText = j.get<std::string>();
                // The place is stored because the link is checked in the second pass, when the
                // recursion that knew it is over.
                v.where = where;
                return true;
            case FieldKind::Resource: {
                if (j.is_null()) return true;
                if (!j.is_string()) return Fail(where, "expected a resource path or null, found " + JsonTypeName(j));
                v.s = j.get<std::string>();
                // The resource is loaded while the file is read, so a bad path refuses the file
                // here instead of failing at instantiation. The shared_ptr then keeps the resource
                // alive together with the node.
                v.resource = Resources::TryLoadKind(t.resourceKind, v.s, why);
                if (!v.resource) return Fail(where, t.resourceKind + " " + Quote(v.s) + ": " + why);
                return true;
            }
            case FieldKind::List:
                if (!j.is_array()) return Fail(where, "expected an array, found " + JsonTypeName(j));
                v.items.resize(j.size());
                for (size_t i = 0; i < j.size(); ++i)
                    if (!ReadValue(j[i], *t.element, Index(where, i), v.items[i])) return false;
                return true;
            case FieldKind::Arg:
                return ReadArg(j, where, v.arg);
            case FieldKind::Record: {
                if (!j.is_object()) return Fail(where, "expected an object of members, found " + JsonTypeName(j));
                for (auto it = j.begin(); it != j.end(); ++it) {
                    if (IsComment(it.key())) continue;
                    const RecordMember* m = nullptr;
                    for (const RecordMember& rm : t.members)
                        if (rm.name == it.key()) m = &rm;
                    if (!m) {
                        std::string names;
                        for (const RecordMember& rm : t.members) names += (names.empty() ? "" : ", ") + rm.name;
                        return Fail(Member(where, it.key()), "unknown member; this record has " + names);
                    }
                    // `members` and `items` grow together, so members[k] describes items[k]. Only
                    // members given in the data appear, in the order the JSON object yields them.
                    v.members.push_back(m);
                    v.items.emplace_back();
                    if (!ReadValue(it.value(), *m->type, Member(where, it.key()), v.items.back())) return false;
                }
                return true;
            }
            default:
                return Fail(where, "fields of this type cannot be set from data");
        }
    }

    // A method argument: null, true/false, a 32-bit whole number, another number, or a string.
    bool ReadArg(const JsonValue& j, const std::string& where, MethodArg& a) {
        std::string why;
        // Clears whatever the argument held, so null leaves a default MethodArg.
        a = MethodArg{};
        if (j.is_null()) return true;
        if (j.is_boolean()) {
            a.kind = MethodArg::Kind::Bool;
            a.b = j.get<bool>();
        } else if (j.is_number_integer() || j.is_number_unsigned()) {
            a.kind = MethodArg::Kind::Int;
            // A whole number that JsonGetInt refuses is an error and is not tried again as a
            // float, so the kind of an argument does not depend on its size.
            if (!JsonGetInt(j, a.i, why)) return Fail(where, why);
        } else if (j.is_number()) {
            a.kind = MethodArg::Kind::Float;
            if (!JsonGetFloat(j, a.f, why)) return Fail(where, why);
        } else if (j.is_string()) {
            a.kind = MethodArg::Kind::String;
            a.s = j.get<std::string>();
        } else {
            return Fail(where, "expected an argument (null, true/false, a number or a string), found " + JsonTypeName(j));
        }
        return true;
    }

    // Links of this file, found once the whole file is read (they may point forwards). Nested
    // templates resolved their own.
    bool ResolveLinks(const DataNode& root, DataNode& n) {
        // `root` is passed down unchanged, so links inside overrides also start at the root of
        // this file, unlike "at", which starts at the nested template's root. `n.nested` is not
        // visited: it is shared, and its links are relative to its own root.
        for (auto& c : n.components)
            if (!ResolveLinks(root, c)) return false;
        for (auto& o : n.overrides)
            for (auto& c : o.components)
                if (!ResolveLinks(root, c)) return false;
        for (auto& child : n.children)
            if (!ResolveLinks(root, child)) return false;
        return true;
    }

    bool ResolveLinks(const DataNode& root, DataComponent& c) {
        for (auto& f : c.fields)
            if (!ResolveLinks(root, f.value)) return false;
        return true;
    }

    bool ResolveLinks(const DataNode& root, DataValue& v) {
        // Goes into list elements and record members first. The list or record itself is no link,
        // so it returns at the next test.
        for (auto& item : v.items)
            if (!ResolveLinks(root, item)) return false;
        if (v.linkNull || (v.type->kind != FieldKind::ObjectLink && v.type->kind != FieldKind::ComponentLink)) return true;
        // In a template "" means the root and gives an empty `link`. The top of a scene is only
        // the nameless holder, for which no object is built, so there is nothing to point to.
        if (isScene_ && v.linkText.empty())
            return Fail(v.where, "a scene has no root object; name an object by its path from the top level");
        auto target = Resolve(root, v.linkText);
        if (!target) return Fail(v.where, "no object at " + Quote(v.linkText));
        if (v.type->kind == FieldKind::ComponentLink) {
            bool found = false;
            // One accepted component on the target is enough. The question goes to a prototype
            // because no objects exist yet; `acceptsLink` gets the instance and decides whether it
            // fits the linked type.
            for (const ComponentInfo* info : ComponentsOf(*target->node))
                if (v.type->acceptsLink(Prototype(*info))) {
                    found = true;
                    break;
                }
            if (!found)
                return Fail(v.where, "the object at " + Quote(v.linkText) + " has no " + Demangle(v.type->linkTypeName) + " component");
        }
        // Stored as indices from the file's root, so the same link can be followed in every
        // instance. In a scene {1, 0} is the first child of the second top-level object.
        v.link = target->indices;
        return true;
    }

    const std::string& file_;
    bool isScene_;
    std::string error_;
    size_t objects_ = 0;
};

}  // namespace

// Follows nested templates inwards until an entry has a name or a plain object is reached. The
// reference points into `n` or into a template it holds, so it is valid only as long as `n` is.
const std::string& NameOf(const DataNode& n) { return n.nested && !n.hasName ? NameOf(n.nested->root()) : n.name; }

size_t ChildCount(const DataNode& n) { return (n.nested ? ChildCount(n.nested->root()) : 0) + n.children.size(); }

// `i` must be below ChildCount(n); it is not checked here. The template's own children come first:
// with two of them and one added by the entry, 0 and 1 go to the template and 2 becomes 2 - 2 = 0
// in `n.children`. This numbering has to agree with ChildCount, since links and override paths are
// stored in it.
const DataNode& ChildAt(const DataNode& n, size_t i) {
    if (n.nested) {
        size_t own = ChildCount(n.nested->root());
        if (i < own) return ChildAt(n.nested->root(), i);
        i -= own;
    }
    return n.children[i];
}

std::vector<const ComponentInfo*> ComponentsOf(const DataNode& n) {
    // The components of a nested entry only change those of the template's root and add none, so
    // the template alone gives the list. A type that occurs twice is listed twice, which
    // ReadComponent needs to count them.
    if (n.nested) return ComponentsOf(n.nested->root());
    std::vector<const ComponentInfo*> out;
    for (const auto& c : n.components) out.push_back(c.info);
    return out;
}

bool ReadFile(std::string_view text, const std::string& file, bool isScene, const std::string& defaultRootName,
              DataNode& out, size_t& objectCount, std::string& error) {
    try {
        JsonValue j;
        if (Result r = JsonParse(text, j); !r) {
            error = file + ": " + r.error;
            return false;
        }
        Reader reader(file, isScene);
        // The tree is built in a local node and moved out only on success, so after a failure
        // `out` and `objectCount` still hold what the caller put there.
        DataNode root;
        bool ok = isScene ? reader.ReadScene(j, root) : reader.ReadTemplate(j, defaultRootName, root);
        if (!ok) {
            error = reader.error();
            return false;
        }
        out = std::move(root);
        objectCount = reader.objects();
        return true;
    } catch (const std::exception& e) {
        error = file + ": cannot be read (" + e.what() + ")";
        return false;
    }
}

}  // namespace platform::data
