#include "platform/scene/ComponentRegistry.h"

#include <cmath>

#include "platform/core/Log.h"

namespace platform {

const FieldDesc* ComponentInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodDesc* ComponentInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Get() {
    // Created on first use, so registrars that run during static initialization can add to it
    // whatever their order across source files.
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Add(ComponentInfo info) {
    // Checked before either map is touched, so a duplicate leaves the type lookup unchanged too.
    if (byName_.count(info.name)) {
        log::Error("component type '", info.name, "' registered twice; the first one stays");
        return;
    }
    byType_[info.type] = info.name;
    // The key needs its own copy because info is moved into the same entry.
    std::string name = info.name;
    byName_.emplace(std::move(name), std::move(info));
}

ComponentInfo& ComponentRegistry::Declared(ComponentInfo& info) {
    // Taken first: a Declare that looks its own type up finds it declared (and empty until it returns).
    if (auto declare = info.declare) {
        info.declare = nullptr;
        declare(info);
    }
    return info;
}

size_t ComponentRegistry::DeclareSome(size_t count) {
    size_t left = 0;
    for (auto& [n, info] : byName_) {
        if (!info.declare) continue;
        if (count > 0) {
            Declared(info);
            --count;
        } else {
            ++left;
        }
    }
    return left;
}

const ComponentInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &Declared(it->second);
}

const ComponentInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : Find(it->second);
}

const std::string& ComponentRegistry::NameOf(const Behaviour& b) {
    static const std::string none;
    const ComponentInfo* i = Get().InfoOf(b);
    return i ? i->name : none;
}

bool ComponentRegistry::Call(Behaviour& b, std::string_view method, const MethodArg& arg) {
    const ComponentInfo* info = Get().InfoOf(b);
    if (!info) return false;
    const MethodDesc* m = info->FindMethod(method);
    if (!m) return false;
    // A method declared without a parameter accepts any argument and ignores it.
    if (m->arg == MethodArg::Kind::None || m->arg == arg.kind) {
        m->call(&b, arg);
        return true;
    }
    // Data writes numbers without a type: 1 reads as a whole number, 0.5 as a fraction. A whole
    // number goes to a float parameter, and a fraction with no fractional part to an int one.
    MethodArg converted = arg;
    converted.kind = m->arg;
    if (m->arg == MethodArg::Kind::Float && arg.kind == MethodArg::Kind::Int) {
        converted.f = static_cast<float>(arg.i);
    } else if (m->arg == MethodArg::Kind::Int && arg.kind == MethodArg::Kind::Float && std::isfinite(arg.f) &&
               arg.f == std::floor(arg.f) && std::fabs(arg.f) < 2147483647.0f) {
        // 2.0 becomes 2, while 2.5 ends in the warning. The limit rounds to 2147483648 as a float,
        // so the strict comparison keeps the cast within int.
        converted.i = static_cast<int>(arg.f);
    } else {
        log::Warn("method ", info->name, ".", method, " called with the wrong kind of argument");
        return false;
    }
    m->call(&b, converted);
    return true;
}

bool ComponentRegistry::Answers(const SceneObject& o, std::string_view method) {
    for (auto& c : o.components()) {
        const ComponentInfo* info = Get().InfoOf(*c);
        if (info && info->FindMethod(method)) return true;
    }
    return false;
}

int ComponentRegistry::CallOnObject(SceneObject& o, std::string_view method, const MethodArg& arg) {
    // The behaviours as they are now, each by a reference that tells when a call removed it. An
    // object's few behaviours fit on the stack; more go to the heap.
    constexpr size_t kOnStack = 16;
    const auto& components = o.components();
    const size_t count = components.size();
    Ref<Behaviour> onStack[kOnStack];
    std::vector<Ref<Behaviour>> onHeap;
    Ref<Behaviour>* bs = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        bs = onHeap.data();
    }
    for (size_t i = 0; i < count; ++i) bs[i] = Ref<Behaviour>(components[i].get());
    int n = 0;
    for (size_t i = 0; i < count; ++i)
        if (bs[i] && Call(*bs[i], method, arg)) ++n;
    return n;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, i] : byName_) out.push_back(n);
    return out;
}

}  // namespace platform
