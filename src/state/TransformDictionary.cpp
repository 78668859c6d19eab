/*
 * Converts item amounts between the ordered pairs used in memory and the JSON text that is saved.
 * The constructor splits the pairs into two parallel lists and ToJson writes them; FromJson
 * followed by ToDictionary leads back. FromJson does the checking: a bad entry costs only itself,
 * and what is dropped leaves a line in `problems`.
 */
#include "state/TransformDictionary.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

TransformDictionary::TransformDictionary(const ItemMap& map) {
    for (const auto& [k, v] : map) {
        keys.push_back(k);
        values.push_back(v);
    }
}

ItemMap TransformDictionary::ToDictionary() const {
    ItemMap map;
    // Both lists are public and may differ in length, so the shorter one sets the end.
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        auto it = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == keys[i]; });
        // A repeated key keeps its first position but takes the last value: a, b, a with 1, 2, 3
        // gives a=3, b=2.
        if (it != map.end())
            it->second = values[i];
        else
            map.emplace_back(keys[i], values[i]);
    }
    return map;
}

std::string TransformDictionary::ToJson() const {
    nlohmann::ordered_json j;
    j["keys"] = keys;
    j["values"] = values;
    return j.dump();
}

bool TransformDictionary::FromJson(const std::string& text, TransformDictionary& out, std::vector<std::string>& problems) {
    out = TransformDictionary{};
    // The `false` turns exceptions off: malformed text comes back as a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems.push_back("the saved items are not a JSON object");
        return false;
    }
    auto keys = j.find("keys");
    auto values = j.find("values");
    if (keys == j.end() || values == j.end() || !keys->is_array() || !values->is_array()) {
        problems.push_back("the saved items lack their \"keys\" or \"values\" list");
        return false;
    }
    if (keys->size() != values->size())
        problems.push_back("the saved items have " + std::to_string(keys->size()) + " keys but " +
                           std::to_string(values->size()) + " values; only the pairs are kept");
    size_t n = std::min(keys->size(), values->size());
    std::vector<std::string> seen;
    for (size_t i = 0; i < n; ++i) {
        const auto& k = (*keys)[i];
        const auto& v = (*values)[i];
        if (!k.is_string()) {
            problems.push_back("saved item " + std::to_string(i) + " has a key that is not text");
            continue;
        }
        std::string key = k.get<std::string>();
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            problems.push_back("saved item '" + key + "' appears twice; only its first entry counts");
            continue;
        }
        // Noted before the amount is checked, so a first entry with a bad amount still shuts out a
        // later good one: "a" with -1, then "a" with 5, leaves no "a".
        seen.push_back(key);
        bool fits = false;
        int64_t amount = 0;
        if (v.is_number_integer()) {
            // An unsigned number above INT64_MAX would turn negative if read as signed; capped, it
            // simply fails the int range below. A number written as 3.0 is not an integer here and
            // is refused too.
            amount = v.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                            : v.get<int64_t>();
            fits = amount >= std::numeric_limits<int>::min() && amount <= std::numeric_limits<int>::max();
        }
        if (!fits) {
            problems.push_back("saved item '" + key + "' has the amount " + v.dump() + ", which is not a whole number that fits");
            continue;
        }
        if (amount < 0) {  // an amount held: no operation of the game ever takes one below 0
            problems.push_back("saved item '" + key + "' has the amount " + v.dump() + ", below 0");
            continue;
        }
        out.keys.push_back(key);
        out.values.push_back(static_cast<int>(amount));
    }
    // True even when each pair was dropped; only a wrong overall shape gives false.
    return true;
}
