// Small numbers for C++ types, so that looking a behaviour or a service up by its type costs an
// array read instead of a dynamic_cast (which walks type names).
//
//   TypeId<T>()        the number of T, the same for the whole run
//   IsA<T>(behaviour)  whether the behaviour is a T (its own type or one derived from it), in
//                      Behaviour.h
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
inline std::vector<std::vector<uint8_t>> answers;
bool Remember(uint32_t own, uint32_t asked, bool yes);
// The number of a behaviour's own type, found from its type_info (when it was made without it).
uint32_t LearnOwnType(const Behaviour& b);
}  // namespace type_ids

template <class T>
uint32_t TypeId() {
    static const uint32_t id = type_ids::Next();
    return id;
}

}  // namespace platform
