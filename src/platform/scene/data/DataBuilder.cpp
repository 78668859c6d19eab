// Turning checked template and scene data into scene objects (the reader has checked everything, so
// nothing here can fail).
#include "platform/scene/World.h"
#include "platform/scene/data/DataNode.h"
#include "platform/scene/data/DataTemplate.h"

namespace platform::data {
namespace {

// Settings without a value are left alone, which lets an override change one setting and keep the
// rest as the template made them.
void ApplyPlacement(SceneObject* o, const DataPlacement& p) {
    if (p.tag) o->SetTag(*p.tag);
    if (p.layer) o->SetLayer(*p.layer);
    if (p.position) o->SetLocalPosition(*p.position);
    if (p.rotation) o->SetLocalEulerAngles(*p.rotation);
    if (p.scale) o->SetLocalScale(*p.scale);
    if (p.active) o->SetActive(*p.active);
}

// An empty path gives o itself, and the walk stops with null as soon as a step finds no child.
// `from` skips leading indices the caller has already used.
SceneObject* Walk(SceneObject* o, const std::vector<size_t>& path, size_t from = 0) {
    for (size_t k = from; k < path.size() && o; ++k) o = o->child(path[k]);
    return o;
}

SceneObject* LinkTarget(const DataValue& v, const LinkRoot& links) {
    if (v.linkNull) return nullptr;
    if (links.tops) {
        // In a scene the first index picks a top-level object and the rest are child indices: {2,
        // 0, 1} means tops[2], its child 0, then that one's child 1.
        if (v.link.empty() || v.link[0] >= links.tops->size()) return nullptr;
        return Walk((*links.tops)[v.link[0]], v.link, 1);
    }
    return Walk(links.root, v.link);
}

// `at` must be the address of storage of exactly the type that v.type describes, as the casts
// below check nothing.
void ApplyValue(const DataValue& v, void* at, const LinkRoot& links) {
    const FieldType& t = *v.type;
    switch (t.kind) {
        case FieldKind::Int: *static_cast<int*>(at) = v.i; break;
        case FieldKind::Float: *static_cast<float*>(at) = v.f; break;
        case FieldKind::Bool: *static_cast<bool*>(at) = v.b; break;
        case FieldKind::String: *static_cast<std::string*>(at) = v.s; break;
        case FieldKind::Enum: t.setEnum(at, v.i); break;
        case FieldKind::Vec2: *static_cast<Vec2*>(at) = Vec2(v.v[0], v.v[1]); break;
        case FieldKind::Vec3: *static_cast<Vec3*>(at) = Vec3(v.v[0], v.v[1], v.v[2]); break;
        case FieldKind::Vec4: *static_cast<Vec4*>(at) = Vec4(v.v[0], v.v[1], v.v[2], v.v[3]); break;
        case FieldKind::Color: *static_cast<Color*>(at) = Color(v.v[0], v.v[1], v.v[2], v.v[3]); break;
        case FieldKind::Layers: static_cast<LayerSet*>(at)->mask = v.bits; break;
        case FieldKind::ObjectLink: t.setObject(at, LinkTarget(v, links)); break;
        case FieldKind::ComponentLink: t.setLink(at, LinkTarget(v, links)); break;
        case FieldKind::Resource: t.setResource(at, v.resource); break;
        case FieldKind::List:
            // The list takes the length given in the data before any element is written, so each
            // address from t.at refers to its final place.
            t.resize(at, v.items.size());
            for (size_t i = 0; i < v.items.size(); ++i) ApplyValue(v.items[i], t.at(at, i), links);
            break;
        case FieldKind::Arg: *static_cast<MethodArg*>(at) = v.arg; break;
        case FieldKind::Record:
            // Only members given in the data are written; the others keep the value they had.
            for (size_t k = 0; k < v.items.size(); ++k) ApplyValue(v.items[k], v.members[k]->address(at), links);
            break;
        default: break;  // refused by the reader
    }
}

void ApplyComponent(const DataComponent& c, Behaviour* b, const LinkRoot& links) {
    if (!b) return;
    if (c.enabled) b->SetEnabled(*c.enabled);
    for (const DataField& f : c.fields) ApplyValue(f.value, f.desc->address(b), links);
}

Behaviour* ComponentAt(SceneObject* o, size_t i) {
    return o && i < o->components().size() ? o->components()[i].get() : nullptr;
}

}  // namespace

// Makes the shape only: objects, components and placement, all asleep. Field values wait for
// ApplyValues, because a link may point to an object that is built later.
SceneObject* BuildObjects(World& world, const DataNode& n, SceneObject* parent) {
    SceneObject* o;
    if (n.nested) {
        o = BuildObjects(world, n.nested->root(), parent);
        if (n.hasName) o->SetName(n.name);
    } else {
        o = world.NewObject(n.name, parent, false);
        // Attached in data order, which is how ApplyValues later finds component i of the node
        // again.
        for (const DataComponent& c : n.components) o->Attach(c.info->make());
    }
    ApplyPlacement(o, n.set);
    // Overrides come after the template's own placement so that they win, and before the added
    // children, which go behind the template's own.
    for (const DataOverride& ov : n.overrides)
        if (SceneObject* t = Walk(o, ov.at)) ApplyPlacement(t, ov.set);
    for (const DataNode& child : n.children) BuildObjects(world, child, o);
    return o;
}

// Walks the node in step with the objects built from it, so the tree must not be rearranged
// between the two calls.
void ApplyValues(const DataNode& n, SceneObject* o, const LinkRoot& links) {
    size_t own = 0;
    if (n.nested) {
        // The template's own values first (its links start at its root), then this file's changes.
        ApplyValues(n.nested->root(), o, LinkRoot{o, nullptr});
        // Added children sit behind the template's own: with two of those, the entry's children[0]
        // is object child 2.
        own = ChildCount(n.nested->root());
        for (const DataComponent& c : n.components) ApplyComponent(c, ComponentAt(o, c.index), links);
        for (const DataOverride& ov : n.overrides) {
            SceneObject* t = Walk(o, ov.at);
            for (const DataComponent& c : ov.components) ApplyComponent(c, ComponentAt(t, c.index), links);
        }
    } else {
        for (size_t i = 0; i < n.components.size(); ++i) ApplyComponent(n.components[i], ComponentAt(o, i), links);
    }
    for (size_t k = 0; k < n.children.size(); ++k)
        if (SceneObject* c = o->child(own + k)) ApplyValues(n.children[k], c, links);
}

}  // namespace platform::data
