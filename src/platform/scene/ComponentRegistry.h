// Behaviours by type name, with their declared fields and methods, so that data can create them,
// set their fields and call their methods by name.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

namespace platform {

namespace detail {
template <class T>
T* FindOn(SceneObject* o) {
    return o->GetComponent<T>();
}
template <class T>
bool IsA(const Behaviour& b) {
    return platform::IsA<T>(b);
}
}  // namespace detail

struct ComponentInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    // Fills `fields` and `methods` (the type's Declare). The registry runs it once, when the type is
    // first looked up (or DeclareSome reaches it), so that the program's start does not declare
    // every behaviour type the game has before it can show anything.
    void (*declare)(ComponentInfo&) = nullptr;

    const FieldDesc* FindField(std::string_view n) const;
    const MethodDesc* FindMethod(std::string_view n) const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    void Add(ComponentInfo info);
    const ComponentInfo* Find(std::string_view name) const;
    const ComponentInfo* Find(std::type_index type) const;
    // Info of a behaviour's own (most derived) type, or nullptr if it is not registered.
    const ComponentInfo* InfoOf(const Behaviour& b) const { return Find(std::type_index(typeid(b))); }
    static const std::string& NameOf(const Behaviour& b);

    // Calls a declared method by name. False (nothing called) when the behaviour has no such method
    // or the argument kind does not match. A whole-number argument is passed to a float parameter,
    // and a fraction without a fractional part (2.0) to an int parameter.
    static bool Call(Behaviour& b, std::string_view method, const MethodArg& arg = {});
    // True when some behaviour on `o` answers `method`.
    static bool Answers(const SceneObject& o, std::string_view method);
    // Calls `method` on every behaviour of `o` that declares it; returns how many answered.
    static int CallOnObject(SceneObject& o, std::string_view method, const MethodArg& arg = {});

    std::vector<std::string> Names() const;
    // Declares up to `count` of the types not yet declared; returns how many are left undeclared.
    size_t DeclareSome(size_t count);

private:
    // Its fields and methods declared (see ComponentInfo::declare).
    static ComponentInfo& Declared(ComponentInfo& info);

    // Mutable: a look-up declares the type it finds.
    mutable std::map<std::string, ComponentInfo, std::less<>> byName_;
    std::map<std::type_index, std::string> byType_;
};

template <class T>
concept HasDeclare = requires(Fields<T>& f) { T::Declare(f); };

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentInfo info;
        info.name = name;
        info.type = std::type_index(typeid(T));
        info.make = [] {
            auto* b = new T();
            b->ownType_ = TypeId<T>();
            return std::unique_ptr<Behaviour>(b);
        };
        info.declare = [](ComponentInfo& i) {
            Fields<T> f;
            if constexpr (HasDeclare<T>) T::Declare(f);
            i.fields = std::move(f.fields);
            i.methods = std::move(f.methods);
        };
        ComponentRegistry::Get().Add(std::move(info));
    }
};

}  // namespace platform

// Registers a behaviour type under its own name. Put it in the type's .cpp, at namespace scope.
#define AXE_COMPONENT(T) static ::platform::ComponentRegistrar<T> axe_component_registrar_##T(#T)
// The same for a type inside a namespace: AXE_COMPONENT_NAMED(platform::BoxCollider, BoxCollider).
#define AXE_COMPONENT_NAMED(T, NAME) static ::platform::ComponentRegistrar<T> axe_component_registrar_##NAME(#NAME)
