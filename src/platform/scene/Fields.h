// One-place field declarations of behaviours, so that templates and scene files can set them.
//
//   class PlayerControl : public Behaviour {
//   public:
//       static void Declare(Fields<PlayerControl>& f) {
//           f.Field("m_fMoveSpeed", &PlayerControl::m_fMoveSpeed)
//            .Field("collectWood", &PlayerControl::collectWood)      // Ref<SceneObject>: a path in the template
//            .Field("m_animator", &PlayerControl::m_animator)        // Ref<Animator>: a component at a path
//            .Field("bodywood", &PlayerControl::bodywood)            // std::shared_ptr<Template>: a resource path
//            .Method("GameStart", &PlayerControl::GameStart);        // callable by name (buttons, events)
//       }
//   };
//   AXE_COMPONENT(PlayerControl);   // in the .cpp
//
// A number field may carry the range data may give it, with the value that stands in for one
// outside (a warning naming the file, the field and the value says it when the file is read):
//
//   f.Field("treeCount", &TreeSpawner::treeCount).Within(0, 200, 3)
//
// Supported member types: int, float, bool, std::string, enums with EnumInfo, Vec2, Vec3, Vec4,
// Color, LayerSet (physics layers by name), Ref<SceneObject>, Ref<T> for a behaviour T, std::shared_ptr<R> for a resource R (one
// with a static kResourceKind), MethodArg (a JSON null, bool, number or string), records (plain
// structs that declare their own members, see RecordFields), and std::vector of any of these.
//
//   struct ButtonAction {                       // data: {"target": "Panel/Ok", "method": "Hide", "arg": 1}
//       Ref<SceneObject> target;
//       std::string method;
//       MethodArg arg;
//       static void Declare(RecordFields<ButtonAction>& r) {
//           r.Field("target", &ButtonAction::target).Field("method", &ButtonAction::method).Field("arg", &ButtonAction::arg);
//       }
//   };
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/NumberLimits.h"
#include "platform/core/Traits.h"
#include "platform/scene/Object.h"

namespace platform {

class Behaviour;
class SceneObject;

// Names of an enumeration's members, for data that names them ("TreeHeight").
//   template <> struct platform::EnumInfo<TreeType> {
//       static constexpr EnumEntry entries[] = {{"TreeHeight", 0}, {"TreeMid", 1}, {"TreeShort", 2}};
//   };
struct EnumEntry {
    const char* name;
    int value;
};
template <class E>
struct EnumInfo;

template <class E>
std::string EnumName(E value) {
    for (const EnumEntry& e : EnumInfo<E>::entries)
        if (e.value == static_cast<int>(value)) return e.name;
    return std::to_string(static_cast<int>(value));
}
template <class E>
bool EnumFromName(std::string_view name, E& out) {
    for (const EnumEntry& e : EnumInfo<E>::entries)
        if (name == e.name) {
            out = static_cast<E>(e.value);
            return true;
        }
    return false;
}

// A set of physics layers (bit n = layer n, as platform/scene/Layers.h counts them). Data writes
// it as an array of layer names, ["Tree", "Obstacle"]; an unknown name is a load error.
struct LayerSet {
    uint32_t mask = 0;
    bool Has(int layer) const { return layer >= 0 && layer < 32 && (mask >> layer & 1u) != 0; }
    bool operator==(const LayerSet&) const = default;
};

enum class FieldKind {
    Int, Float, Bool, String, Enum, Vec2, Vec3, Vec4, Color, Layers, ObjectLink, ComponentLink, Resource, List,
    Arg,     // MethodArg: null -> None, true/false -> Bool, whole number -> Int, other number -> Float, text -> String
    Record,  // a struct of named members (FieldType::members), written from a JSON object
};

struct FieldType;

// One member of a record: its name in data, its type and where it lives inside the record.
struct RecordMember {
    std::string name;
    const FieldType* type = nullptr;
    std::function<void*(void*)> address;
};

// How to write one value of a field's type at an address.
struct FieldType {
    FieldKind kind;
    // Enum
    std::vector<EnumEntry> enumEntries;
    std::function<void(void*, int)> setEnum;
    // ComponentLink: stores the component of the link's type found on `target`; false if it has none.
    std::function<bool(void*, SceneObject*)> setLink;
    std::string linkTypeName;
    // ComponentLink: whether a behaviour is of the link's type (data is checked before it is built).
    std::function<bool(const Behaviour&)> acceptsLink;
    // ObjectLink
    std::function<void(void*, SceneObject*)> setObject;
    // Resource: the resource kind ("template", "material", ...) and the setter.
    std::string resourceKind;
    std::function<void(void*, std::shared_ptr<void>)> setResource;
    // List
    const FieldType* element = nullptr;
    std::function<void(void*, size_t)> resize;
    std::function<void*(void*, size_t)> at;
    // Record: its members; members absent from the data keep their defaults.
    std::vector<RecordMember> members;
};

struct FieldDesc {
    std::string name;
    const FieldType* type = nullptr;
    std::function<void*(Behaviour*)> address;
    std::optional<NumberLimits> limits;  // Int and Float fields: the values data may give (Within)
};

// Argument of a method called by name from data (a button action or an animation event).
struct MethodArg {
    enum class Kind { None, Int, Float, Bool, String } kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
};

struct MethodDesc {
    std::string name;
    MethodArg::Kind arg = MethodArg::Kind::None;
    std::function<void(Behaviour*, const MethodArg&)> call;
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// The component of type T on an object (defined in ComponentRegistry.h).
template <class T>
T* FindOn(SceneObject* o);
template <class T>
bool IsA(const Behaviour& b);

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf();

// Member declarations of a record type R (a plain struct with `static void Declare(RecordFields<R>&)`).
template <class R>
class RecordFields {
public:
    template <class M>
    RecordFields& Field(std::string name, M R::*member) {
        RecordMember m;
        m.name = std::move(name);
        m.type = &FieldTypeOf<M>();
        m.address = [member](void* record) -> void* { return &(static_cast<R*>(record)->*member); };
        members.push_back(std::move(m));
        return *this;
    }
    std::vector<RecordMember> members;
};

template <class T>
concept IsRecord = requires(RecordFields<T>& r) { T::Declare(r); };

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = [] {
        FieldType t{};
        if constexpr (std::is_same_v<T, int>) {
            t.kind = FieldKind::Int;
        } else if constexpr (std::is_same_v<T, float>) {
            t.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<T, bool>) {
            t.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<T, std::string>) {
            t.kind = FieldKind::String;
        } else if constexpr (std::is_enum_v<T>) {
            t.kind = FieldKind::Enum;
            for (const EnumEntry& e : EnumInfo<T>::entries) t.enumEntries.push_back(e);
            t.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
        } else if constexpr (std::is_same_v<T, Vec2>) {
            t.kind = FieldKind::Vec2;
        } else if constexpr (std::is_same_v<T, Vec3>) {
            t.kind = FieldKind::Vec3;
        } else if constexpr (std::is_same_v<T, Vec4>) {
            t.kind = FieldKind::Vec4;
        } else if constexpr (std::is_same_v<T, Color>) {
            t.kind = FieldKind::Color;
        } else if constexpr (std::is_same_v<T, LayerSet>) {
            t.kind = FieldKind::Layers;
        } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
            t.kind = FieldKind::ObjectLink;
            t.setObject = [](void* p, SceneObject* o) { *static_cast<Ref<SceneObject>*>(p) = Ref<SceneObject>(o); };
        } else if constexpr (detail::IsRef<T>::value) {
            using C = typename detail::IsRef<T>::Target;
            t.kind = FieldKind::ComponentLink;
            t.linkTypeName = typeid(C).name();
            t.setLink = [](void* p, SceneObject* o) {
                C* c = o ? detail::FindOn<C>(o) : nullptr;
                *static_cast<Ref<C>*>(p) = Ref<C>(c);
                return c != nullptr || o == nullptr;
            };
            t.acceptsLink = [](const Behaviour& b) { return detail::IsA<C>(b); };
        } else if constexpr (traits::IsSharedPtr<T>::value) {
            using R = typename traits::IsSharedPtr<T>::Target;
            t.kind = FieldKind::Resource;
            t.resourceKind = R::kResourceKind;
            t.setResource = [](void* p, std::shared_ptr<void> r) { *static_cast<std::shared_ptr<R>*>(p) = std::static_pointer_cast<R>(r); };
        } else if constexpr (std::is_same_v<T, MethodArg>) {
            t.kind = FieldKind::Arg;
        } else if constexpr (IsRecord<T>) {
            t.kind = FieldKind::Record;
            RecordFields<T> r;
            T::Declare(r);
            t.members = std::move(r.members);
        } else if constexpr (traits::IsVector<T>::value) {
            using E = typename traits::IsVector<T>::Element;
            t.kind = FieldKind::List;
            t.element = &FieldTypeOf<E>();
            t.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
            t.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
        } else {
            static_assert(sizeof(T) == 0, "this member type cannot be set from data");
        }
        return t;
    }();
    return type;
}

template <class C>
class Fields {
public:
    template <class M, class B>
        requires std::is_base_of_v<B, C>
    Fields& Field(std::string name, M B::*member) {
        FieldDesc d;
        d.name = std::move(name);
        d.type = &FieldTypeOf<M>();
        d.address = [member](Behaviour* b) -> void* { return &(static_cast<C*>(b)->*member); };
        fields.push_back(std::move(d));
        return *this;
    }

    // The values data may give the field declared last, an int or a float: one outside lo..hi is
    // replaced by `fallback` (itself within them) when the file is read.
    template <class N>
        requires std::is_same_v<N, int> || std::is_same_v<N, float>
    Fields& Within(N lo, N hi, N fallback) {
        assert(!fields.empty() && fields.back().type == &FieldTypeOf<N>() && "Within follows the Field it limits, of its type");
        assert(lo <= fallback && fallback <= hi && "the fallback lies within the limits");
        fields.back().limits = NumberLimits{static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(fallback)};
        return *this;
    }

    template <class B>
        requires std::is_base_of_v<B, C>
    Fields& Method(std::string name, void (B::*m)()) {
        return Add(std::move(name), MethodArg::Kind::None, [m](Behaviour* b, const MethodArg&) { (static_cast<C*>(b)->*m)(); });
    }
    template <class B>
        requires std::is_base_of_v<B, C>
    Fields& Method(std::string name, void (B::*m)(int)) {
        return Add(std::move(name), MethodArg::Kind::Int, [m](Behaviour* b, const MethodArg& a) { (static_cast<C*>(b)->*m)(a.i); });
    }
    template <class B>
        requires std::is_base_of_v<B, C>
    Fields& Method(std::string name, void (B::*m)(float)) {
        return Add(std::move(name), MethodArg::Kind::Float, [m](Behaviour* b, const MethodArg& a) { (static_cast<C*>(b)->*m)(a.f); });
    }
    template <class B>
        requires std::is_base_of_v<B, C>
    Fields& Method(std::string name, void (B::*m)(bool)) {
        return Add(std::move(name), MethodArg::Kind::Bool, [m](Behaviour* b, const MethodArg& a) { (static_cast<C*>(b)->*m)(a.b); });
    }
    template <class B>
        requires std::is_base_of_v<B, C>
    Fields& Method(std::string name, void (B::*m)(std::string)) {
        return Add(std::move(name), MethodArg::Kind::String, [m](Behaviour* b, const MethodArg& a) { (static_cast<C*>(b)->*m)(a.s); });
    }

    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;

private:
    Fields& Add(std::string name, MethodArg::Kind kind, std::function<void(Behaviour*, const MethodArg&)> fn) {
        methods.push_back(MethodDesc{std::move(name), kind, std::move(fn)});
        return *this;
    }
};

}  // namespace platform
