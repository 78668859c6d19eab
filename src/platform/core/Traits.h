// Which standard containers a type is, for the readers that map data onto fields (JSON records,
// behaviour fields): a list with its element type, a map with its key and value types, a shared
// pointer with what it points to.
#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace platform::traits {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {
    using Key = K;
    using Value = V;
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

}  // namespace platform::traits
