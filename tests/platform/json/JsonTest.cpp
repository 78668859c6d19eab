/*
 * Checks how JSON text is read into plain records and written back. A record lists its members
 * once in a static DeclareJson; JsonRead matches that list by name and JsonWrite follows its
 * order. Reading fills a record the caller already holds: absent members keep their value and
 * unknown ones are skipped. A failed read returns a Result whose error names a member path or a
 * text position, and leaves the record unchanged. A number outside a declared range is no failure:
 * it is replaced and reported through JsonNotes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/json/Json.h"

using namespace platform;

namespace {

struct LevelData {
    int id = 0;
    int showAd = 0;
    // Field ties a name in the text to a member and returns the list, so calls can be chained. The
    // order of the calls is the order of writing.
    static void DeclareJson(JsonFields<LevelData>& f) { f.Field("id", &LevelData::id).Field("showAd", &LevelData::showAd); }
};

struct AdsConfig {
    int masterSwitch = 0;
    std::vector<int> retryAdSeq;
    static void DeclareJson(JsonFields<AdsConfig>& f) {
        f.Field("masterSwitch", &AdsConfig::masterSwitch).Field("retryAdSeq", &AdsConfig::retryAdSeq);
    }
};

struct UserConfig {
    float minTouchRadius = 1.5f;
    float maxTouchRadius = 3;
    static void DeclareJson(JsonFields<UserConfig>& f) {
        f.Field("minTouchRadius", &UserConfig::minTouchRadius).Field("maxTouchRadius", &UserConfig::maxTouchRadius);
    }
};

// Declares no members, so any object reads as one, {"speed": 3} included, while a value that is
// not an object is still refused.
struct BeastConfig {
    static void DeclareJson(JsonFields<BeastConfig>&) {}
};

struct TreeConfig {
    std::string nameStr;
    int count = 0;
    static void DeclareJson(JsonFields<TreeConfig>& f) { f.Field("nameStr", &TreeConfig::nameStr).Field("count", &TreeConfig::count); }
};

struct GameData {
    std::vector<LevelData> levels;
    AdsConfig adsConfig;
    UserConfig userConfig;
    std::vector<BeastConfig> beasts;
    std::vector<TreeConfig> trees;
    int maxRetryAdSeqId = 0;
    bool tutorial = true;
    static void DeclareJson(JsonFields<GameData>& f) {
        f.Field("levels", &GameData::levels)
            .Field("adsConfig", &GameData::adsConfig)
            .Field("userConfig", &GameData::userConfig)
            .Field("beasts", &GameData::beasts)
            .Field("trees", &GameData::trees)
            .Field("maxRetryAdSeqId", &GameData::maxRetryAdSeqId)
            .Field("tutorial", &GameData::tutorial);
    }
};

struct TransformDictionary {
    std::vector<std::string> keys;
    std::vector<int> values;
    static void DeclareJson(JsonFields<TransformDictionary>& f) {
        f.Field("keys", &TransformDictionary::keys).Field("values", &TransformDictionary::values);
    }
};

// Declared out of alphabetical order: writing must keep this order.
struct Ordered {
    int zeta = 1;
    std::string alpha = "a";
    float mid = 0.1f;
    int64_t big = 0;
    double precise = 0;
    std::map<std::string, int> byName;
    // JSON keys are strings, so an int key is written as text, 7 as "7", and has to parse back as
    // a 32-bit whole number.
    std::map<int, LevelData> byId;
    static void DeclareJson(JsonFields<Ordered>& f) {
        f.Field("zeta", &Ordered::zeta)
            .Field("alpha", &Ordered::alpha)
            .Field("mid", &Ordered::mid)
            .Field("big", &Ordered::big)
            .Field("precise", &Ordered::precise)
            .Field("byName", &Ordered::byName)
            .Field("byId", &Ordered::byId);
    }
};

TEST(JsonRecords, ReadsGameDataKeepingDefaultsAndIgnoringUnknownMembers) {
    const char* text = R"({
        "levels": [{"id": 1, "showAd": 0}, {"id": 2, "extra": [1, 2]}, {"showAd": 1}],
        "adsConfig": {"retryAdSeq": [2, 7, 3], "unknownSwitch": true},
        "beasts": [{}, {"speed": 3}],
        "trees": [{"nameStr": "TreeHeight", "count": 4}, {"nameStr": "TreeShort"}],
        "somethingNew": {"deep": [null, {"x": 1}]}
    })";
    GameData gd;
    // Set to something other than the default 0, so that a kept value can be told from a reset
    // one.
    gd.maxRetryAdSeqId = 5;
    Result r = JsonRead(text, gd);
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(gd.levels.size(), 3u);
    EXPECT_EQ(gd.levels[1].id, 2);
    // Array elements start from the record's own defaults, so a member missing from one element is
    // 0 and does not carry over from the element before.
    EXPECT_EQ(gd.levels[1].showAd, 0);
    EXPECT_EQ(gd.levels[2].id, 0);
    EXPECT_EQ(gd.levels[2].showAd, 1);
    EXPECT_EQ(gd.adsConfig.retryAdSeq, (std::vector<int>{2, 7, 3}));
    EXPECT_EQ(gd.adsConfig.masterSwitch, 0);
    EXPECT_FLOAT_EQ(gd.userConfig.minTouchRadius, 1.5f);  // absent record keeps its defaults
    EXPECT_EQ(gd.beasts.size(), 2u);
    ASSERT_EQ(gd.trees.size(), 2u);
    EXPECT_EQ(gd.trees[0].nameStr, "TreeHeight");
    EXPECT_EQ(gd.trees[0].count, 4);
    EXPECT_EQ(gd.trees[1].count, 0);
    EXPECT_EQ(gd.maxRetryAdSeqId, 5);  // absent: the value it had
    EXPECT_TRUE(gd.tutorial);
}

TEST(JsonRecords, WrongTypesNameTheMemberPathAndLeaveTheRecordAlone) {
    struct Case {
        const char* text;
        const char* error;
    };
    // In a path, members are joined by dots and array elements are given by a zero-based index, as
    // in levels[2].id. A wrong outermost value has no path and is called "top level".
    const Case cases[] = {
        {R"({"levels": [{"id": 1}, {"id": 2}, {"id": "3"}]})", "levels[2].id: expected a whole number, found a string"},
        {R"({"levels": {"id": 1}})", "levels: expected an array, found an object"},
        {R"({"adsConfig": {"retryAdSeq": [1, 2.5]}})", "adsConfig.retryAdSeq[1]: expected a whole number, found 2.5"},
        {R"({"adsConfig": []})", "adsConfig: expected an object, found an array"},
        {R"({"userConfig": {"maxTouchRadius": "far"}})", "userConfig.maxTouchRadius: expected a number, found a string"},
        {R"({"trees": [{"nameStr": 3}]})", "trees[0].nameStr: expected a string, found a whole number"},
        {R"({"tutorial": 1})", "tutorial: expected true or false, found a whole number"},
        {R"({"maxRetryAdSeqId": null})", "maxRetryAdSeqId: expected a whole number, found null"},
        {R"({"beasts": [{}, 4]})", "beasts[1]: expected an object, found a whole number"},
        {R"([1, 2])", "top level: expected an object, found an array"},
    };
    for (const Case& c : cases) {
        GameData gd;
        // Values found in none of the texts. The first case has two good levels ahead of the bad
        // one, so a reader that filled the record as it went would be caught here.
        gd.levels = {LevelData{9, 9}};
        gd.maxRetryAdSeqId = 4;
        Result r = JsonRead(c.text, gd);
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        ASSERT_EQ(gd.levels.size(), 1u) << c.text;
        EXPECT_EQ(gd.levels[0].id, 9) << c.text;
        EXPECT_EQ(gd.maxRetryAdSeqId, 4) << c.text;
    }
}

TEST(JsonRecords, ThirtyTwoBitIntsRefuseOutOfRangeNumbers) {
    struct Case {
        const char* value;
        bool ok;
        int expect;
    };
    // The limits of int and the first number beyond each. The lowest is spelt -2147483647 - 1
    // because 2147483648 does not fit an int before the minus is applied. 18446744073709551615 is
    // 2^64 - 1, which would turn into -1 if it were merely narrowed.
    const Case cases[] = {
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"18446744073709551615", false, 0},
        {"1e10", false, 0},
        {"150.0", true, 150},  // a whole number written with a fraction part
        {"-0.5", false, 0},
    };
    for (const Case& c : cases) {
        LevelData d;
        d.id = 77;
        Result r = JsonRead(std::string(R"({"id": )") + c.value + "}", d);
        EXPECT_EQ(bool(r), c.ok) << c.value << " " << r.error;
        EXPECT_EQ(d.id, c.ok ? c.expect : 77) << c.value;
        if (!c.ok) {
            // rfind with position 0 looks only at the start of the string, so this asks whether
            // the error begins with the path.
            EXPECT_EQ(r.error.rfind("id: ", 0), 0u) << r.error;
        }
    }
    LevelData d;
    EXPECT_EQ(JsonRead(R"({"id": 3000000000})", d).error, "id: 3000000000 is out of range for a 32-bit integer");

    // A number too large for a double is a text error, with its place.
    Result huge = JsonRead("{\n  \"id\": 1e400}", d);
    EXPECT_EQ(huge.error.rfind("line 2, column 9: ", 0), 0u) << huge.error;

    UserConfig u;
    // 1e39 fits a double but not a float, so the text itself is sound and the error names the
    // member instead of a line and column.
    EXPECT_EQ(JsonRead(R"({"minTouchRadius": 1e39})", u).error,
              "minTouchRadius: 1e+39 is out of range for a single-precision number");
    Ordered o;
    // This is 2^53 + 1, the first whole number a double cannot hold; read through one it would end
    // in 992.
    ASSERT_TRUE(JsonRead(R"({"big": 9007199254740993})", o));
    EXPECT_EQ(o.big, 9007199254740993LL);  // exact, not through a double
    // 2^63, one more than an int64_t can hold. The 9.3e18 below is past the same limit in exponent
    // form.
    EXPECT_FALSE(JsonRead(R"({"big": 9223372036854775808})", o));
    EXPECT_FALSE(JsonRead(R"({"big": 9.3e18})", o));
}

// Members that declare their range: a patch of trees and the list that holds them.
struct Patch {
    int count = 3;
    float radius = 1;
    static void DeclareJson(JsonFields<Patch>& f) {
        // Within applies to the Field just before it and takes the lowest value, the highest and
        // the one to use instead. The replacement is not the nearest bound: a radius of 10.5
        // becomes 1, not 10.
        f.Field("count", &Patch::count).Within(0, 200, 0).Field("radius", &Patch::radius).Within(0.0f, 10.0f, 1.0f);
    }
};
struct Forest {
    std::vector<Patch> patches;
    int need = 0;
    static void DeclareJson(JsonFields<Forest>& f) {
        // With the smallest int as its lower bound only the upper one can be broken, and the note
        // then says "is above 10000" rather than naming a range. The fallback 10 is for a bad
        // number; an absent need stays at 0.
        f.Field("patches", &Forest::patches).Field("need", &Forest::need).Within(std::numeric_limits<int>::min(), 10000, 10);
    }
};

TEST(JsonRecords, ANumberOutsideItsRangeFallsBackWithOneNoteNamingItsPath) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, float>> patches;  // count and radius of each, as read
        int need;
        std::vector<std::string> notes;
    };
    // Both bounds are inside the range, so 0, 200 and 10 pass without a note. In the text with two
    // patches the second gives radius before count, yet its notes come in declared order, count
    // first. The first patch there has no count and keeps the default 3.
    const Case cases[] = {
        {R"({"patches": [{"count": 0, "radius": 0}], "need": 10000})", {{0, 0}}, 10000, {}},
        {R"({"patches": [{"count": 200, "radius": 10}], "need": -2147483648})", {{200, 10}}, -2147483647 - 1, {}},
        {R"({"patches": [{"count": -5, "radius": 2}]})", {{0, 2}}, 0, {"patches[0].count: -5 is outside 0..200; 0 is used"}},
        {R"({"patches": [{"count": 1000000000}]})", {{0, 1}}, 0, {"patches[0].count: 1000000000 is outside 0..200; 0 is used"}},
        {R"({"patches": [{"radius": -1e9}, {"radius": 10.5, "count": 201}]})", {{3, 1}, {0, 1}}, 0,
         {"patches[0].radius: -1000000000 is outside 0..10; 1 is used", "patches[1].count: 201 is outside 0..200; 0 is used",
          "patches[1].radius: 10.5 is outside 0..10; 1 is used"}},
        {R"({"need": 2147483647})", {}, 10, {"need: 2147483647 is above 10000; 10 is used"}},
    };
    for (const Case& c : cases) {
        Forest forest;
        JsonNotes notes;
        Result r = JsonRead(c.text, forest, &notes);
        ASSERT_TRUE(r) << c.text << ": " << r.error;
        EXPECT_EQ(notes, c.notes) << c.text;
        // Patch has no comparison of its own, so its members are copied into pairs that can be
        // compared as one list.
        std::vector<std::pair<int, float>> read;
        for (const Patch& p : forest.patches) read.emplace_back(p.count, p.radius);
        EXPECT_EQ(read, c.patches) << c.text;
        EXPECT_EQ(forest.need, c.need) << c.text;
    }
    // A text that cannot be read leaves the record as it was and notes nothing.
    Forest forest;
    JsonNotes notes;
    // The -5 alone would be replaced and noted, but the string in need fails the whole read, so
    // neither the patch nor its note may remain.
    EXPECT_FALSE(JsonRead(R"({"patches": [{"count": -5}], "need": "all"})", forest, &notes));
    EXPECT_TRUE(forest.patches.empty());
    EXPECT_TRUE(notes.empty());
}

TEST(JsonRecords, MalformedTextNamesLineAndColumn) {
    struct Case {
        std::string text;
        const char* position;
    };
    // The position is where reading could not go on. After "tru" that is column 16, where the "e"
    // is missing; in " trailing" it is column 13, since "tr" could still begin "true". Text that
    // stops early is reported one column past its last character.
    const Case cases[] = {
        {"{\n  \"id\": 1,\n  \"showAd\": tru\n}", "line 3, column 16: "},
        {"{\"id\": 1,}", "line 1, column 10: "},
        {"{\"id\": 1", "line 1, column 9: "},
        {"", "line 1, column 1: "},
        {"{\"id\": 1} trailing", "line 1, column 13: "},
        {"{\"id\": \"unterminated}", "line 1, column 22: "},
    };
    for (const Case& c : cases) {
        LevelData d;
        d.id = 5;
        Result r = JsonRead(c.text, d);
        EXPECT_FALSE(r) << c.text;
        EXPECT_EQ(r.error.rfind(c.position, 0), 0u) << c.text << " -> " << r.error;
        // Messages are worded for the reader of the JSON text, so the parser's exception tag must
        // not show in them.
        EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << r.error;
        EXPECT_EQ(d.id, 5);
    }
}

TEST(JsonRecords, DeeplyNestedTextIsRefusedWithItsPosition) {
    // 100000 nested arrays must come back as an error instead of using up the call stack. Only the
    // start of the message is compared, so the test does not depend on the column where the limit
    // is met.
    std::string deep = "{\"levels\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    GameData gd;
    Result r = JsonRead(deep, gd);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error.rfind("line 1, column ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("deeper than"), std::string::npos);
    // Brackets inside strings do not count.
    TreeConfig t;
    EXPECT_TRUE(JsonRead("{\"nameStr\": \"" + std::string(1000, '[') + "\"}", t));
    EXPECT_EQ(t.nameStr.size(), 1000u);
}

TEST(JsonRecords, WritesCompactTextInDeclaredOrder) {
    TransformDictionary dc{{"Money"}, {150}};
    EXPECT_EQ(JsonWrite(dc), R"({"keys":["Money"],"values":[150]})");

    Ordered o;
    // Declared order holds for record members only. A std::map is sorted by key, so "a" is written
    // first although "b" was put in first.
    o.byName = {{"b", 2}, {"a", 1}};
    o.byId[7] = LevelData{7, 1};
    EXPECT_EQ(JsonWrite(o),
              R"({"zeta":1,"alpha":"a","mid":0.1,"big":0,"precise":0.0,"byName":{"a":1,"b":2},"byId":{"7":{"id":7,"showAd":1}}})");
}

TEST(JsonRecords, RoundTripsEveryMemberKind) {
    GameData gd;
    gd.levels = {{1, 0}, {2, 1}, {-5, 2147483647}};
    gd.adsConfig.retryAdSeq = {2, 7, 3};
    gd.userConfig = {0.25f, 123.456f};
    gd.beasts.resize(2);
    // The quote, the line break and the backslash all need escaping in JSON, and must come back as
    // the same characters.
    gd.trees = {{"TreeHeight", 3}, {"Tr\"ee\n\\Mid", 0}};
    gd.maxRetryAdSeqId = 7;
    gd.tutorial = false;
    GameData back;
    ASSERT_TRUE(JsonRead(JsonWrite(gd), back));
    // The records have no equality operator, so their written texts are compared; the checks after
    // it look at single values that a matching loss in both texts could hide.
    EXPECT_EQ(JsonWrite(back), JsonWrite(gd));
    EXPECT_EQ(back.trees[1].nameStr, "Tr\"ee\n\\Mid");
    EXPECT_EQ(back.userConfig.maxTouchRadius, 123.456f);
    EXPECT_EQ(back.levels[2].showAd, 2147483647);

    Ordered o;
    o.byName = {{"x", -1}};
    o.byId = {{-3, {-3, 0}}, {12, {12, 1}}};
    o.precise = 0.1;
    Ordered o2;
    o2.byName = {{"stale", 1}};
    ASSERT_TRUE(JsonRead(JsonWrite(o), o2));
    EXPECT_EQ(o2.byName, o.byName);  // a present map replaces the default one
    // The size is checked first because operator[] below would add a missing key instead of
    // failing.
    ASSERT_EQ(o2.byId.size(), 2u);
    EXPECT_EQ(o2.byId[12].showAd, 1);
    EXPECT_EQ(o2.precise, 0.1);

    EXPECT_EQ(JsonRead(R"({"byId": {"seven": {}}})", o2).error, "byId[\"seven\"]: the key is not a 32-bit whole number");
}

TEST(JsonRecords, WritingNeverThrowsOnBadText) {
    // The bytes ff and fe occur in no valid UTF-8. The space after them also ends the hex escape,
    // which would otherwise swallow the "b" as a further digit.
    TreeConfig t{"bad \xff\xfe bytes", 1};
    std::string text = JsonWrite(t);
    TreeConfig back;
    EXPECT_TRUE(JsonRead(text, back)) << text;
    // Only count is compared, as the invalid bytes of the name cannot be relied on to return
    // unchanged.
    EXPECT_EQ(back.count, 1);
}

}  // namespace
