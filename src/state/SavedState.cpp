#include "state/SavedState.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "state/TransformDictionary.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"

using namespace platform;

namespace {

void CheckInt(PrefStore& store, const std::string& key, int lo, int hi, int defaultValue) {
    if (!store.HasKey(key)) return;
    std::optional<int> v = store.FindInt(key);
    if (v && *v >= lo && *v <= hi) return;
    if (v)
        log::Warn("saved '", key, "' is ", *v, ", outside ", lo, " to ", hi, "; using the default ", defaultValue);
    else
        log::Warn("saved '", key, "' is not a whole number; using the default ", defaultValue);
    store.DeleteKey(key);
}

using Value = PrefStore::Value;
using Merged = std::optional<Value>;

Merged Copy(const Value* v) { return v ? Merged(*v) : std::nullopt; }
std::optional<int> IntOf(const Value* v) {
    if (const int* i = v ? std::get_if<int>(v) : nullptr) return *i;
    return std::nullopt;
}

// The level: the highest any copy reached.
Merged HighestLevel(const Value* file, const Value*, const Value* mine) {
    auto f = IntOf(file), m = IntOf(mine);
    if (!f) return Copy(mine ? mine : file);
    if (!m) return Copy(file);
    return *f >= *m ? Copy(file) : Copy(mine);
}

// The hints seen: a hint seen by any copy is seen.
Merged HintsSeen(const Value* file, const Value*, const Value* mine) {
    auto f = IntOf(file), m = IntOf(mine);
    if (!f || !m) return Copy(f ? file : mine);
    return Value(*f | *m);
}

ItemMap ItemsOf(const Value* v) {
    const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
    if (!text || text->empty()) return {};
    TransformDictionary d;
    std::vector<std::string> problems;
    if (!TransformDictionary::FromJson(*text, d, problems)) return {};
    return d.ToDictionary();
}

int AmountIn(const ItemMap& items, const std::string& key) {
    for (const auto& [k, v] : items)
        if (k == key) return v;
    return 0;
}

// The items: the money (and the coins ever earned) is what the file holds, plus what this copy
// gained, minus what it spent since its last read or write (never below 0); an item owned (the
// shop's) is owned when either side owns it. Keys of either side are kept, the file's first.
Merged ItemsMerged(const Value* file, const Value* base, const Value* mine) {
    const bool mineChanged = (mine == nullptr) != (base == nullptr) || (mine && *mine != *base);
    if (!mineChanged) return Copy(file);
    const ItemMap f = ItemsOf(file), b = ItemsOf(base), m = ItemsOf(mine);
    ItemMap out;
    auto add = [&](const std::string& key) {
        if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == key; })) return;
        const bool counted = key == G::MONEY || key == G::EARNED;
        const int64_t sum = counted ? int64_t{AmountIn(f, key)} + AmountIn(m, key) - AmountIn(b, key)
                                    : std::max(AmountIn(f, key), AmountIn(m, key));
        out.emplace_back(key, static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max())));
    };
    for (const auto& [k, v] : f) add(k);
    for (const auto& [k, v] : m) add(k);
    for (const auto& [k, v] : b) add(k);  // all spent here: 0, or what the file gained since
    return Value(TransformDictionary(out).ToJson());
}

// A login time's instant: the low 62 bits of its text's number (see Prepare::LoginStamp).
std::optional<int64_t> TicksOf(const Value* v) {
    const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
    if (!text) return std::nullopt;
    int64_t n = 0;
    auto r = std::from_chars(text->data(), text->data() + text->size(), n);
    if (r.ec != std::errc() || r.ptr != text->data() + text->size()) return std::nullopt;
    return static_cast<int64_t>(static_cast<uint64_t>(n) & 0x3FFFFFFFFFFFFFFFULL);
}

template <bool Latest>
Merged LoginTime(const Value* file, const Value*, const Value* mine) {
    auto f = TicksOf(file), m = TicksOf(mine);
    if (!f) return Copy(m || !file ? mine : file);
    if (!m) return Copy(file);
    return (Latest ? *m > *f : *m < *f) ? Copy(mine) : Copy(file);
}

// Checks what the game's store has just read and brings the items in memory in line with it; and
// tells the store how two copies of the game that share the file agree on each key (the switches
// take the store's rule: the copy that changed one last is the newer change).
const bool kChecked = [] {
    Prefs::SetLoadedHook([](PrefStore& store) {
        SavedState::Check(store);
        if (&store == &Prefs::Store()) G::dc().LoadItems();
    });
    for (auto& [key, rule] : SavedState::MergeRules()) Prefs::SetMergeRule(key, rule);
    return true;
}();

}  // namespace

PrefStore::MergeRules SavedState::MergeRules() {
    return {{G::LEVEL, HighestLevel},
            {G::DATA_CENTER, ItemsMerged},
            {G::FIRST_LOGIN_TIME, LoginTime<false>},
            {G::LOGIN_TIME, LoginTime<true>},
            {"Hints", HintsSeen}};
}

void SavedState::Check(PrefStore& store) {
    CheckInt(store, G::LEVEL, 1, G::MAX_LEVEL, 1);
    CheckInt(store, G::AUDIO, 0, 1, 1);
    CheckInt(store, G::HAPTICS, 0, 1, 1);
}
