#include "platform/scene/TypeIds.h"

#include <map>
#include <typeindex>

#include "platform/scene/Behaviour.h"

namespace platform::type_ids {

uint32_t Next() {
    static uint32_t next = 1;  // 0: not known
    return next++;
}

bool Remember(uint32_t own, uint32_t asked, bool yes) {
    if (own >= answers.size()) answers.resize(own + 1);
    if (asked >= answers[own].size()) answers[own].resize(asked + 1, 0);
    answers[own][asked] = yes ? 2 : 1;
    return yes;
}

uint32_t LearnOwnType(const Behaviour& b) {
    // Made without its type at hand (attached as a plain Behaviour): found once by its type_info.
    static std::map<std::type_index, uint32_t> byType;
    auto [it, added] = byType.try_emplace(std::type_index(typeid(b)), 0);
    if (added) it->second = Next();
    b.ownType_ = it->second;
    return b.ownType_;
}

}  // namespace platform::type_ids
