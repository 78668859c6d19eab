/*
 * Wraps nlohmann's JSON library so that failures come back as readable text instead of exceptions.
 * JsonParse and JsonDuplicateKeys first scan the raw text for nesting beyond kJsonMaxDepth, then
 * hand it to the library; JsonParse turns errors into a line and column. The JsonGet functions
 * read a parsed value strictly, returning false with a reason in `why` when the type or range does
 * not fit, and the whole-number ones share GetWhole. The json_detail helpers extend a path text
 * piece by piece and read integer keys.
 */
#include "platform/json/Json.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include "platform/core/NumberText.h"

namespace platform {
namespace {

struct TextPos {
    size_t line = 1;
    size_t column = 1;
};

// Line and column (both from 1) of the byte at `offset`.
TextPos PositionOf(std::string_view text, size_t offset) {
    TextPos p;
    // Columns count bytes, so a two-byte UTF-8 letter takes two. An offset past the end gives the
    // position just after the last byte.
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::string At(TextPos p) { return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column); }

// Offset of the first bracket that opens nesting level kJsonMaxDepth + 1, or npos. Brackets inside
// strings do not count.
size_t TooDeepAt(std::string_view text) {
    // This only counts brackets and does not check that they match. A stray closer can take the
    // depth below zero, but the parser stops at that closer anyway.
    int depth = 0;
    bool inString = false, escape = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and the brackets after it stay uncounted.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's message reads "[json.exception.parse_error.101] parse error at line 1, column 5: what";
// keep only what follows the position (we put our own position in front).
std::string ParseDetail(const std::string& what) {
    size_t col = what.find("column ");
    if (col != std::string::npos) {
        size_t colon = what.find(": ", col);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // Messages without a position lose just their bracketed tag:
    // "[json.exception.out_of_range.406] number overflow" becomes "number overflow".
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The finite test is needed because infinity equals its own floor.
bool IsWhole(double d) { return std::isfinite(d) && std::floor(d) == d; }

std::string NumberText(const JsonValue& v) { return JsonDump(v); }

// Accepts whatever way the library stored the number, so 3, 3.0 and 3e0 all give 3, while 3.5 is
// refused. Callers pass a range that includes zero.
bool GetWhole(const JsonValue& v, int64_t lo, int64_t hi, const char* rangeName, int64_t& out, std::string& why) {
    auto range = [&] {
        why = NumberText(v) + " is out of range for " + rangeName;
        return false;
    };
    // Must be asked before is_number_integer, which is true for unsigned values as well. With `lo`
    // at or below zero, only the upper bound needs a test; 9223372036854775808 fails it even for
    // the 64-bit range.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return range();
        out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return range();
        out = i;
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!IsWhole(d)) {
            why = "expected a whole number, found " + NumberText(v);
            return false;
        }
        // Compare as doubles: 2^63 itself does not fit in int64_t.
        if (d < static_cast<double>(lo) || d >= -static_cast<double>(std::numeric_limits<int64_t>::min()) ||
            d > static_cast<double>(hi))
            return range();
        // The checks above make this cast defined; a double outside the range of int64_t must not
        // reach it.
        out = static_cast<int64_t>(d);
        if (out < lo || out > hi) return range();
        return true;
    }
    why = "expected a whole number, found " + JsonTypeName(v);
    return false;
}

}  // namespace

namespace {

// Walks a text's events and notes each key that an object repeats.
class DuplicateFinder : public nlohmann::json_sax<JsonValue> {
public:
    // Paths of repeated keys, in the order the repeats are met, each path once however often its
    // key comes back.
    std::vector<std::string> found;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Enter(true);
        return true;
    }
    // The key is stored in the level before Path runs, since Path reads it from there. The set
    // belongs to one object, so the same name in two sibling objects is no repeat.
    bool key(string_t& k) override {
        Level& l = stack_.back();
        l.key = k;
        if (!l.keys.insert(k).second) {
            const std::string path = Path();
            if (std::find(found.begin(), found.end(), path) == found.end()) found.push_back(path);
        }
        return true;
    }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override {
        Enter(false);
        return true;
    }
    bool end_array() override { return Leave(); }
    // Broken text yields no findings at all, not those made before the error; returning false ends
    // the parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        found.clear();
        return false;
    }

private:
    // One open object or array. Objects use `keys` and `key`; arrays use `index`, the element
    // being read.
    struct Level {
        bool object;
        std::set<std::string> keys;
        std::string key;
        size_t index = 0;
    };
    std::vector<Level> stack_;

    // Called after each finished value. Only an array counts it, moving its index on to the next
    // element.
    bool Value() {
        if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
        return true;
    }
    void Enter(bool object) { stack_.push_back(Level{object, {}, {}, 0}); }
    // The pop comes first because the closed container is itself a value of its parent, whose
    // index may have to move.
    bool Leave() {
        stack_.pop_back();
        return Value();
    }
    // For {"a":[{"b":1},{"b":1,"b":2}]} the repeat is met with `a` as the outer key, index 1 in
    // the array and `b` as the inner key, which gives "a[1].b".
    std::string Path() const {
        std::string p;
        for (const Level& l : stack_) {
            if (l.object)
                p += (p.empty() ? "" : ".") + l.key;
            else
                p += "[" + std::to_string(l.index) + "]";
        }
        return p;
    }
};

}  // namespace

// An empty result can also mean text that is too deep or malformed, so it does not prove the text
// valid; JsonParse reports those cases.
std::vector<std::string> JsonDuplicateKeys(std::string_view text) {
    if (TooDeepAt(text) != std::string_view::npos) return {};
    DuplicateFinder finder;
    try {
        JsonValue::sax_parse(text.begin(), text.end(), &finder);
    } catch (const std::exception&) {
        return {};
    }
    return finder.found;
}

// `out` is assigned only after the whole text has parsed, so a failure leaves it as it was.
Result JsonParse(std::string_view text, JsonValue& out) {
    if (size_t deep = TooDeepAt(text); deep != std::string_view::npos)
        return Result::Fail(At(PositionOf(text, deep)) + ": arrays and objects nest deeper than " +
                                std::to_string(kJsonMaxDepth) + " levels");
    try {
        out = JsonValue::parse(text.begin(), text.end());
        return {};
    } catch (const JsonValue::parse_error& e) {
        // e.byte counts the bytes read, the offending one included.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        // For an error at byte 5 of the first line the offset is 4, which PositionOf reports as
        // column 5.
        return Result::Fail(At(PositionOf(text, offset)) + ": " + ParseDetail(e.what()));
    } catch (const JsonValue::out_of_range& e) {
        // A number too large for a double ("number overflow parsing '1e400'"): the exception has no
        // position, so find the number in the text.
        std::string what = e.what();
        size_t open = what.find('\''), close = what.rfind('\'');
        size_t at = std::string_view::npos;
        if (open != std::string::npos && close > open) at = text.find(what.substr(open + 1, close - open - 1));
        std::string detail = ParseDetail(what);
        return Result::Fail((at == std::string_view::npos ? std::string("number") : At(PositionOf(text, at))) + ": " + detail);
    } catch (const std::exception& e) {
        return Result::Fail(std::string("cannot parse the text: ") + e.what());
    }
}

// Writes one line and leaves non-ASCII characters unescaped. Invalid UTF-8 is replaced rather than
// thrown on, and any other failure gives "null", which is still valid JSON.
std::string JsonDump(const JsonValue& value) {
    try {
        return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";
    }
}

// The names carry their articles so that they fit straight after "found " in the error texts.
std::string JsonTypeName(const JsonValue& v) {
    switch (v.type()) {
        case JsonValue::value_t::null: return "null";
        case JsonValue::value_t::object: return "an object";
        case JsonValue::value_t::array: return "an array";
        case JsonValue::value_t::string: return "a string";
        case JsonValue::value_t::boolean: return "a boolean";
        case JsonValue::value_t::number_integer:
        case JsonValue::value_t::number_unsigned: return "a whole number";
        case JsonValue::value_t::number_float: return "a number";
        case JsonValue::value_t::binary: return "binary data";
        case JsonValue::value_t::discarded: return "nothing";
    }
    return "something else";
}

// Goes through a 64-bit temporary, so `out` changes only once the value is known to fit.
bool JsonGetInt(const JsonValue& v, int& out, std::string& why) {
    int64_t w = 0;
    if (!GetWhole(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "a 32-bit integer", w, why))
        return false;
    out = static_cast<int>(w);
    return true;
}

bool JsonGetInt64(const JsonValue& v, int64_t& out, std::string& why) {
    return GetWhole(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "a 64-bit integer", out,
                    why);
}

// Whole numbers are accepted too; beyond 2^53 they may be rounded to the nearest double.
bool JsonGetDouble(const JsonValue& v, double& out, std::string& why) {
    if (!v.is_number()) {
        why = "expected a number, found " + JsonTypeName(v);
        return false;
    }
    double d = v.get<double>();
    if (!std::isfinite(d)) {
        why = NumberText(v) + " is out of range";
        return false;
    }
    out = d;
    return true;
}

bool JsonGetFloat(const JsonValue& v, float& out, std::string& why) {
    double d = 0;
    if (!JsonGetDouble(v, d, why)) return false;
    // Checked before the cast, because converting a double beyond float's range is undefined. Lost
    // digits are no error: 0.1 becomes the nearest float.
    if (std::fabs(d) > static_cast<double>(FLT_MAX)) {
        why = NumberText(v) + " is out of range for a single-precision number";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Only true and false pass; 0, 1 and "true" are refused.
bool JsonGetBool(const JsonValue& v, bool& out, std::string& why) {
    if (!v.is_boolean()) {
        why = "expected true or false, found " + JsonTypeName(v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool JsonGetString(const JsonValue& v, std::string& out, std::string& why) {
    if (!v.is_string()) {
        why = "expected a string, found " + JsonTypeName(v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

// JSON has no infinity or NaN, so these become null. Widening 0.1f directly would print
// 0.10000000149011612; going through its text prints 0.1.
JsonValue JsonFromFloat(float f) {
    if (!std::isfinite(f)) return JsonValue(nullptr);
    // The shortest decimal text of the float, read back as the nearest double, prints the same way.
    return JsonValue(std::strtod(ShortestText(f).c_str(), nullptr));
}

namespace json_detail {

// The dot goes only between parts: "" and "a" give "a", then "b" gives "a.b".
void AppendMember(std::string& path, std::string_view name) {
    if (!path.empty()) path += '.';
    path += name;
}

void AppendIndex(std::string& path, size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
}

// The key is put between the quotes as it is, with no escaping.
void AppendKey(std::string& path, std::string_view key) {
    path += "[\"";
    path += key;
    path += "\"]";
}

// The whole key must be a decimal integer: "-7" passes, while "+7", " 7" and "" fail. Use `out`
// only when this returns true, since "12a" fails after 12 has been stored.
bool ParseIntKey(const std::string& key, int& out) {
    auto r = std::from_chars(key.data(), key.data() + key.size(), out);
    return !key.empty() && r.ec == std::errc() && r.ptr == key.data() + key.size();
}

}  // namespace json_detail

}  // namespace platform
