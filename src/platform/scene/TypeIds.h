// Small numbers for C++ types, so that looking a behaviour or a service up by its type costs an
// array read instead of a dynamic_cast (which walks type names).
//
//   TypeId<T>()        the number of T, the same for the whole run
//   IsA<T>(behaviour)  whether the behaviour is a T (its own type or one derived from it)
//
// IsA asks dynamic_cast once for each pair of a behaviour's own type and T, and remembers the
// answer; every later look-up of that pair reads it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class Behaviour;

namespace type_ids {
uint32_t Next();
// Answers remembered for [own type][asked type]: 0 not yet known, 1 no, 2 yes.
std::vector<std::vector<uint8_t>>& Answers();
bool Remember(uint32_t own, uint32_t asked, bool yes);
// The number of a behaviour's own type (set when it is made, found from its type_info otherwise).
uint32_t OwnTypeOf(const Behaviour& b);
}  // namespace type_ids

template <class T>
uint32_t TypeId() {
    static const uint32_t id = type_ids::Next();
    return id;
}

template <class T>
bool IsA(const Behaviour& b) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Behaviour>) {
        return true;
    } else {
        const uint32_t own = type_ids::OwnTypeOf(b), asked = TypeId<std::remove_cv_t<T>>();
        const auto& answers = type_ids::Answers();
        if (own < answers.size() && asked < answers[own].size() && answers[own][asked]) return answers[own][asked] == 2;
        return type_ids::Remember(own, asked, dynamic_cast<const T*>(&b) != nullptr);
    }
}

// The behaviour as a T, or nullptr.
template <class T>
T* As(Behaviour* b) {
    return b && IsA<T>(*b) ? static_cast<T*>(b) : nullptr;
}

}  // namespace platform
