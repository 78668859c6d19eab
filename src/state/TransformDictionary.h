// The saved form of the data center's items: two lists of equal length, keys[i] holding values[i].
#pragma once

#include <string>
#include <utility>
#include <vector>

// Item amounts by key, in the order the keys were first inserted.
using ItemMap = std::vector<std::pair<std::string, int>>;

class TransformDictionary {
public:
    TransformDictionary() = default;
    explicit TransformDictionary(const ItemMap& map);

    ItemMap ToDictionary() const;
    // {"keys":[...],"values":[...]} with no spaces.
    std::string ToJson() const;
    // Reads the saved text. Sound pairs go to `out`; every unsound part (a text that is not JSON,
    // lists of different lengths, a repeated key, an amount that is not a 32-bit whole number of at
    // least 0) is described in `problems` and left out. False when nothing at all could be read.
    static bool FromJson(const std::string& text, TransformDictionary& out, std::vector<std::string>& problems);

    std::vector<std::string> keys;
    std::vector<int> values;
};
