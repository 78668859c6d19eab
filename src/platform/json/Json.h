// Records read from and written to JSON text, mapped by member name.
//
//   struct LevelData {
//       int id = 0;
//       int showAd = 0;
//       static void DeclareJson(JsonFields<LevelData>& f) { f.Field("id", &LevelData::id).Field("showAd", &LevelData::showAd); }
//   };
//   struct GameData {
//       std::vector<LevelData> levels;
//       static void DeclareJson(JsonFields<GameData>& f) { f.Field("levels", &GameData::levels); }
//   };
//
//   GameData gd;
//   Result r = JsonRead(text, gd);       // r.error: "levels[2].id: expected a whole number, found a string"
//   std::string out = JsonWrite(gd);         // compact, members in declared order
//
// A number member may carry the range the text may give it, with the value that stands in for one
// outside; the read then notes what it replaced, one line a member:
//
//   f.Field("minTouchRadius", &UserConfig::minTouchRadius).Within(0.0f, 2000.0f, 5.0f);
//   JsonNotes notes;
//   JsonRead(text, gd, &notes);  // "userConfig.minTouchRadius: -1000000000 is outside 0..2000; 5 is used"
//
// Reading: members absent from the text keep the record's values (its defaults); members the record
// does not declare are ignored; a member of the wrong type, a number out of range or a malformed text
// is an error whose message names the member path or the line and column. On an error the record is
// left exactly as it was. No exception leaves these functions.
//
// Member types: int (32-bit, out-of-range numbers refused), int64_t, float (finite, single-precision
// range), double, bool, std::string, records (types with a static DeclareJson), std::vector of any of
// these, and std::map from std::string or int keys (JSON object keys) to any of these.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/NumberLimits.h"
#include "platform/core/Result.h"
#include "platform/core/Traits.h"

namespace platform {

// Object members keep their order, so written records list members as declared.
using JsonValue = nlohmann::ordered_json;

// Deepest nesting of arrays and objects a text may have; deeper texts are refused before parsing so
// that nothing downstream recurses without bound.
constexpr int kJsonMaxDepth = 128;

// Parses a whole JSON text. Errors read "line 3, column 14: <what is wrong>".
Result JsonParse(std::string_view text, JsonValue& out);
// The keys that an object of `text` holds more than once (the parse keeps the last of them), each
// once, as paths from the top: "Level", "levels[2].id". Empty for a text that does not parse.
std::vector<std::string> JsonDuplicateKeys(std::string_view text);
// Compact text of a value (invalid UTF-8 in strings is replaced, never thrown).
std::string JsonDump(const JsonValue& value);
// "a string", "an array", "a whole number", ... for messages.
std::string JsonTypeName(const JsonValue& value);

// Conversions of one value with the checks the records use. On failure `why` says what is wrong
// ("expected a whole number, found a string", "3000000000 is out of range for a 32-bit integer").
bool JsonGetInt(const JsonValue& v, int& out, std::string& why);
bool JsonGetInt64(const JsonValue& v, int64_t& out, std::string& why);
bool JsonGetFloat(const JsonValue& v, float& out, std::string& why);
bool JsonGetDouble(const JsonValue& v, double& out, std::string& why);
bool JsonGetBool(const JsonValue& v, bool& out, std::string& why);
bool JsonGetString(const JsonValue& v, std::string& out, std::string& why);
// A float written with the fewest digits that read back as the same float (0.1f -> 0.1).
JsonValue JsonFromFloat(float f);

// What a read replaced (numbers outside their members' ranges), one line each, starting with the
// member's path.
using JsonNotes = std::vector<std::string>;

template <class T>
struct JsonCodec;

// Member declarations of a record type T (see the top of this file).
template <class T>
class JsonFields {
public:
    struct Member {
        std::string name;
        // Reads the member's JSON value into the record; on failure appends to `path` and sets `why`.
        std::function<bool(const JsonValue&, T&, std::string& path, std::string& why, JsonNotes& notes)> read;
        std::function<JsonValue(const T&)> write;
        // int and float members: the value as a number, and its replacement (Within).
        std::function<double(const T&)> number;
        std::function<void(T&, double)> setNumber;
        std::optional<NumberLimits> limits;
    };

    template <class M, class B>
        requires std::is_base_of_v<B, T>
    JsonFields& Field(std::string name, M B::*member) {
        Member m;
        m.name = std::move(name);
        m.read = [member](const JsonValue& j, T& rec, std::string& path, std::string& why, JsonNotes& notes) {
            return JsonCodec<M>::Read(j, rec.*member, path, why, notes);
        };
        m.write = [member](const T& rec) { return JsonCodec<M>::Write(rec.*member); };
        if constexpr (std::is_same_v<M, int> || std::is_same_v<M, float>) {
            m.number = [member](const T& rec) { return static_cast<double>(rec.*member); };
            m.setNumber = [member](T& rec, double v) { rec.*member = static_cast<M>(v); };
        }
        members.push_back(std::move(m));
        return *this;
    }

    // The values the text may give the member declared last, an int or a float: one outside lo..hi
    // is replaced by `fallback` (itself within them) and noted.
    template <class N>
        requires std::is_same_v<N, int> || std::is_same_v<N, float>
    JsonFields& Within(N lo, N hi, N fallback) {
        assert(!members.empty() && members.back().number && "Within follows the Field it limits, a number");
        assert(lo <= fallback && fallback <= hi && "the fallback lies within the limits");
        members.back().limits = NumberLimits{static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(fallback)};
        return *this;
    }

    std::vector<Member> members;
};

template <class T>
concept JsonRecord = requires(JsonFields<T>& f) { T::DeclareJson(f); };

namespace json_detail {

template <class T>
const JsonFields<T>& MembersOf() {
    static const JsonFields<T> fields = [] {
        JsonFields<T> f;
        T::DeclareJson(f);
        return f;
    }();
    return fields;
}

void AppendMember(std::string& path, std::string_view name);
void AppendIndex(std::string& path, size_t index);
void AppendKey(std::string& path, std::string_view key);
bool ParseIntKey(const std::string& key, int& out);

}  // namespace json_detail

template <class T>
struct JsonCodec {
    static bool Read(const JsonValue& j, T& out, std::string& path, std::string& why, JsonNotes& notes) {
        if constexpr (std::is_same_v<T, int>) {
            return JsonGetInt(j, out, why);
        } else if constexpr (std::is_same_v<T, int64_t>) {
            return JsonGetInt64(j, out, why);
        } else if constexpr (std::is_same_v<T, float>) {
            return JsonGetFloat(j, out, why);
        } else if constexpr (std::is_same_v<T, double>) {
            return JsonGetDouble(j, out, why);
        } else if constexpr (std::is_same_v<T, bool>) {
            return JsonGetBool(j, out, why);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return JsonGetString(j, out, why);
        } else if constexpr (JsonRecord<T>) {
            if (!j.is_object()) {
                why = "expected an object, found " + JsonTypeName(j);
                return false;
            }
            for (const auto& m : json_detail::MembersOf<T>().members) {
                auto it = j.find(m.name);
                if (it == j.end()) continue;
                size_t mark = path.size();
                json_detail::AppendMember(path, m.name);
                if (!m.read(*it, out, path, why, notes)) return false;
                if (m.limits && !m.limits->Holds(m.number(out))) {
                    notes.push_back(path + ": " + m.limits->Note(m.number(out)));
                    m.setNumber(out, m.limits->fallback);
                }
                path.resize(mark);
            }
            return true;
        } else if constexpr (traits::IsVector<T>::value) {
            using E = typename traits::IsVector<T>::Element;
            if (!j.is_array()) {
                why = "expected an array, found " + JsonTypeName(j);
                return false;
            }
            T list;
            list.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                E e{};
                size_t mark = path.size();
                json_detail::AppendIndex(path, i);
                if (!JsonCodec<E>::Read(j[i], e, path, why, notes)) return false;
                path.resize(mark);
                list.push_back(std::move(e));
            }
            out = std::move(list);
            return true;
        } else if constexpr (traits::IsMap<T>::value) {
            using K = typename traits::IsMap<T>::Key;
            using V = typename traits::IsMap<T>::Value;
            static_assert(std::is_same_v<K, std::string> || std::is_same_v<K, int>, "map keys must be strings or ints");
            if (!j.is_object()) {
                why = "expected an object, found " + JsonTypeName(j);
                return false;
            }
            T map;
            for (auto it = j.begin(); it != j.end(); ++it) {
                size_t mark = path.size();
                json_detail::AppendKey(path, it.key());
                K key{};
                if constexpr (std::is_same_v<K, int>) {
                    if (!json_detail::ParseIntKey(it.key(), key)) {
                        why = "the key is not a 32-bit whole number";
                        return false;
                    }
                } else {
                    key = it.key();
                }
                V v{};
                if (!JsonCodec<V>::Read(it.value(), v, path, why, notes)) return false;
                path.resize(mark);
                map[key] = std::move(v);
            }
            out = std::move(map);
            return true;
        } else {
            static_assert(sizeof(T) == 0, "this member type cannot be read from JSON");
        }
    }

    static JsonValue Write(const T& v) {
        if constexpr (std::is_same_v<T, float>) {
            return JsonFromFloat(v);
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t> || std::is_same_v<T, double> ||
                             std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
            return JsonValue(v);
        } else if constexpr (JsonRecord<T>) {
            JsonValue o = JsonValue::object();
            for (const auto& m : json_detail::MembersOf<T>().members) o[m.name] = m.write(v);
            return o;
        } else if constexpr (traits::IsVector<T>::value) {
            using E = typename traits::IsVector<T>::Element;
            JsonValue a = JsonValue::array();
            for (const auto& e : v) a.push_back(JsonCodec<E>::Write(e));
            return a;
        } else if constexpr (traits::IsMap<T>::value) {
            using K = typename traits::IsMap<T>::Key;
            using V = typename traits::IsMap<T>::Value;
            JsonValue o = JsonValue::object();
            for (const auto& [k, e] : v) {
                if constexpr (std::is_same_v<K, int>)
                    o[std::to_string(k)] = JsonCodec<V>::Write(e);
                else
                    o[k] = JsonCodec<V>::Write(e);
            }
            return o;
        } else {
            static_assert(sizeof(T) == 0, "this member type cannot be written as JSON");
        }
    }
};

// Reads a parsed value into `out` (left unchanged on an error); what it replaced is added to
// `notes` when given (nothing on an error).
template <class T>
Result JsonFrom(const JsonValue& j, T& out, JsonNotes* notes = nullptr) {
    try {
        T tmp = out;
        std::string path, why;
        JsonNotes found;
        if (!JsonCodec<T>::Read(j, tmp, path, why, found)) return Result::Fail((path.empty() ? "top level" : path) + ": " + why);
        out = std::move(tmp);
        if (notes) notes->insert(notes->end(), found.begin(), found.end());
        return {};
    } catch (const std::exception& e) {
        return Result::Fail(std::string("cannot read the value: ") + e.what());
    }
}

// Parses `text` and reads it into `out` (left unchanged on an error), as JsonFrom.
template <class T>
Result JsonRead(std::string_view text, T& out, JsonNotes* notes = nullptr) {
    JsonValue j;
    if (Result r = JsonParse(text, j); !r) return r;
    return JsonFrom(j, out, notes);
}

template <class T>
JsonValue JsonTo(const T& value) {
    return JsonCodec<T>::Write(value);
}

// Compact JSON text of a value; records list their members in declared order.
template <class T>
std::string JsonWrite(const T& value) {
    try {
        return JsonDump(JsonCodec<T>::Write(value));
    } catch (const std::exception&) {
        return "null";  // only memory exhaustion can get here
    }
}

}  // namespace platform
