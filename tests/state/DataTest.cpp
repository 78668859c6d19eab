/*
 * Checks the text and angle helpers, the login stamp, and above all how DataCenter loads and
 * saves. The data tests put a saved string into Prefs or a game_data.json into a temporary folder,
 * call Load, and compare both the resulting values and the logged warnings. Prefs, the resource
 * root and the DataCenter are shared by the whole program, so the fixture points them at its own
 * folder and puts them back afterwards. Bad input is expected to cost as little as possible: sound
 * entries stay, and the rest falls back to what was held or to built-in values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "flow/Prepare.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/Resources.h"
#include "state/DataCenter.h"
#include "state/G.h"

using namespace platform;

namespace {

// A suffix starts above its limit, not at it: 1000 stays whole and 1001 becomes 1.0K, just as
// 1000000 is still counted in K. Rounding does not move a number to the next suffix, so 999999, or
// 999.999 K, prints as 1000.0K. Negative numbers are written out in full.
TEST(Helpers, FormatNum) {
    struct Case {
        int n;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},          {1000, "1000"},         {1001, "1.0K"},
                 {1500, "1.5K"},     {12345, "12.3K"},      {1000000, "1000.0K"},   {2500000, "2.5M"},
                 {1000000001, "1.0B"}, {-5, "-5"},          {-2000000, "-2000000"}, {1050, "1.0K"},  // 1.05f lies below 1.05
                 {2147483647, "2.1B"}, {999999, "1000.0K"}};
    for (auto& c : cases) EXPECT_EQ(G::FormatNum(c.n), c.text) << c.n;
}

TEST(Helpers, FormatTimeAndPointToAngle) {
    EXPECT_EQ(G::FormatTime(75), "01:15");
    // Minutes are not carried into hours, so 3600 seconds give 60 minutes.
    EXPECT_EQ(G::FormatTime(3600), "60:00");
    // The angle lies in the x-z plane, counted from +x towards +z, and height is ignored: from the
    // origin to (1, 7, 1) it is 45, whatever the 7. From (1, 0, 1) to (1, 0, 0) only z falls,
    // which gives -90.
    struct Case {
        Vec3 a, b;
        float deg;
    } cases[] = {{{0, 0, 0}, {0, 5, 1}, 90},  {{0, 0, 0}, {1, 0, 0}, 0},   {{0, 0, 0}, {-1, 0, 0}, 180},
                 {{1, 0, 1}, {1, 0, 0}, -90}, {{0, 0, 0}, {1, 7, 1}, 45}};
    for (auto& c : cases) EXPECT_NEAR(G::PointToAngle(c.a, c.b), c.deg, 1e-4f);
}

TEST(Helpers, DebugArrayWritesOneLine) {
    LogCapture logs;
    G::DebugArray(std::vector<int>{1, 2}, "ids");
    // Without a name the prefix and its colon are left out, and an empty list still gives a line.
    G::DebugArray(std::vector<int>{});
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(logs.lines()[0], "ids: [ 1 2 ]");
    EXPECT_EQ(logs.lines()[1], "[ ]");
}

TEST(LoginStamp, EncodesTheUtcInstantWithTheLocalFlag) {
    using namespace std::chrono;
    // 2026-12-23 10:00:00 UTC: 639336168000000000 ticks since 0001-01-01, top bits 10.
    system_clock::time_point t = system_clock::from_time_t(1798020000);
    // With the top bit set, the signed 64-bit value is -9223372036854775808 plus the ticks: adding
    // 639336168000000000 gives this number.
    EXPECT_EQ(Prepare::LoginStamp(t, 0), "-8584035868854775808");
    EXPECT_EQ(Prepare::LoginStamp(t, 3600), "-8584035868854775808");  // the same instant anywhere
    // A tick is 100 ns, so one second later adds 10000000, whatever the offset passed.
    EXPECT_EQ(Prepare::LoginStamp(t + seconds(1), -18000), "-8584035868844775808");
}

// Saved data lives in the folder itself and game data in its res subfolder. The latter starts
// empty, so a test that writes no file exercises the built-in values.
class DataCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("axeoar-dc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "res");
        Prefs::Open(dir);
        Resources::SetRoot(dir / "res");
        G::dc() = DataCenter{};
    }
    void TearDown() override {
        Prefs::Reset();
        // Later tests in the same program need the real resources again, so the root is restored
        // here.
        Resources::SetRoot(AXE_RESOURCE_DIR);
        G::dc() = DataCenter{};
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is completely
    // written before a following Load reads it.
    void WriteGameData(const std::string& text) { std::ofstream(dir / "res" / "game_data.json") << text; }
    std::filesystem::path dir;
};

TEST_F(DataCenterTest, FreshInstallReadsNothingAndDefaults) {
    G::dc().Load();
    EXPECT_EQ(G::dc().GetMoney(), 0);
    // The second argument is what an absent key returns, so 1 here means that nothing was stored
    // or that 1 was.
    EXPECT_EQ(Prefs::GetInt(G::LEVEL, 1), 1);
    EXPECT_EQ(Prefs::GetInt(G::AUDIO, 1), 1);
    EXPECT_EQ(Prefs::GetInt(G::HAPTICS, 1), 1);
    // No game_data file: the built-in levels and tree kinds keep the game going.
    EXPECT_EQ(G::dc().gd.levelDict.size(), 5u);
    EXPECT_EQ(G::dc().gd.trees.size(), 3u);
}

TEST_F(DataCenterTest, MoneyIsSavedInTheDataCenterLayoutAndLoadedBack) {
    G::dc().AddMoney(150);
    G::dc().Save();
    // Keys and values are two parallel arrays matched by position. The comparison is of the exact
    // text, so spacing and key order count too.
    EXPECT_EQ(Prefs::GetString(G::DATA_CENTER), "{\"keys\":[\"Money\"],\"values\":[150]}");
    // On the disk at once, not only at a clean exit: a second reader of the folder sees it.
    EXPECT_EQ(PrefStore(dir).GetString(G::DATA_CENTER), "{\"keys\":[\"Money\"],\"values\":[150]}");
    Prefs::Open(dir);  // read the file again
    // Clearing the memory first makes sure the 150 comes from the file.
    G::dc() = DataCenter{};
    G::dc().Load();
    EXPECT_EQ(G::dc().GetMoney(), 150);
}

TEST_F(DataCenterTest, ItemUseAndAddRules) {
    DataCenter& d = G::dc();
    d.AddItem("Gem", 3);
    EXPECT_EQ(d.GetItemAmount("Gem"), 3);
    // A use larger than the stock is refused whole: the 3 stay, and nothing is taken in part.
    EXPECT_FALSE(d.UseItem("Gem", 4));
    EXPECT_EQ(d.GetItemAmount("Gem"), 3);
    EXPECT_TRUE(d.UseItem("Gem", 3));
    EXPECT_EQ(d.GetItemAmount("Gem"), 0);
    EXPECT_FALSE(d.UseItem("Gem", -2));  // a negative use would add
    EXPECT_TRUE(d.UseItem("None", 0));
    // The one entry is Gem, which stays in the map with amount 0 after being used up.
    EXPECT_EQ(d.items.size(), 1u);       // using nothing of an absent key creates nothing
    d.AddMoney(2147483600);
    d.AddMoney(1000);
    EXPECT_EQ(d.GetMoney(), 2147483647);  // saturates instead of wrapping round
    // From 2147483647 the three steps lead to 0, then -2147483647, and then past the lower end,
    // where the amount stops at -2147483648.
    d.AddMoney(-2147483647);
    d.AddMoney(-2147483647);
    d.AddMoney(-2147483647);
    EXPECT_EQ(d.GetMoney(), -2147483647 - 1);
    // Holding 0 is enough for a need of 0, while the negative money left above does not cover 1.
    EXPECT_TRUE(d.HasEnoughItems("Gem", 0));
    EXPECT_FALSE(d.HasEnoughMoney(1));
}

// Amounts at the ends of what a saved amount may be are read as they are, without a word.
TEST_F(DataCenterTest, SavedAmountsUpToTheLimitAreKept) {
    // 0 and the largest int are the ends of the accepted range, and the other two values are their
    // neighbours.
    for (int amount : {0, 1, 2147483646, 2147483647}) {
        LogCapture logs;
        G::dc() = DataCenter{};
        Prefs::SetString(G::DATA_CENTER, "{\"keys\":[\"Money\"],\"values\":[" + std::to_string(amount) + "]}");
        G::dc().Load();
        EXPECT_EQ(G::dc().GetMoney(), amount);
        EXPECT_FALSE(logs.Contains("saved items")) << amount;
    }
}

TEST_F(DataCenterTest, BadSavedItemsKeepWhatIsSound) {
    struct Case {
        const char* text;
        int money;        // after Load, with 40 held before
        const char* log;  // part of the warning
    } cases[] = {
        {"not json", 40, "not a JSON object"},
        {"{\"keys\":[\"Money\",\"Gem\"],\"values\":[7]}", 7, "2 keys but 1 values"},
        {"{\"keys\":[\"Money\",\"Money\"],\"values\":[9,99]}", 9, "appears twice"},
        {"{\"keys\":[\"Money\"],\"values\":[1e30]}", 40, "not a whole number that fits"},
        {"{\"keys\":[\"Money\"],\"values\":[3000000000]}", 40, "not a whole number that fits"},
        {"{\"keys\":[\"Money\"],\"values\":[\"12\"]}", 40, "not a whole number that fits"},
        {"{\"keys\":[3],\"values\":[12]}", 40, "not text"},
        {"{\"values\":[12]}", 40, "lack their"},
        {"{\"keys\":[\"Money\",\"Gem\"],\"values\":[-40,2]}", 40, "saved item 'Money' has the amount -40, below 0"},
    };
    // Each row starts from 40 coins. A usable saved amount replaces them, so 7 gives 7 and not 47,
    // while a rejected one leaves the 40. When the arrays differ in length, the pairs that do
    // match up are still read. When a saved key repeats, the first value counts, so 9 wins over
    // 99.
    for (auto& c : cases) {
        LogCapture logs;
        G::dc() = DataCenter{};
        G::dc().AddMoney(40);
        Prefs::SetString(G::DATA_CENTER, c.text);
        G::dc().Load();
        EXPECT_EQ(G::dc().GetMoney(), c.money) << c.text;
        EXPECT_TRUE(logs.Contains(c.log)) << c.text;
    }
}

TEST_F(DataCenterTest, AKeyOfTheGameDataGivenTwiceIsOneWarningNamingIt) {
    WriteGameData(R"({"levels":[{"id":1, "id":4}],"trees":[{"nameStr":"TreeHeight"}],"trees":[{"nameStr":"TreeShort"}]})");
    LogCapture logs;
    G::dc().Load();
    const std::string file = (dir / "res" / "game_data.json").string();
    // Two repeats at different depths, levels[0].id and trees, give one warning each. Unlike saved
    // items, the last value wins here, hence TreeShort below.
    EXPECT_EQ(logs.Count("is given more than once; the last one is used"), 2);
    EXPECT_TRUE(logs.Contains(file + ": the key 'levels[0].id' is given more than once"));
    EXPECT_TRUE(logs.Contains(file + ": the key 'trees' is given more than once"));
    EXPECT_EQ(G::dc().gd.trees.at(0).nameStr, "TreeShort");
}

TEST_F(DataCenterTest, GameDataIndexesLevelsAndRaisesTheRetryStep) {
    WriteGameData(R"({"levels":[{"id":1},{"id":2,"showAd":1},{"id":2},{"id":3}],
        "adsConfig":{"retryAdSeq":[2,7,3]},"maxRetryAdSeqId":4,
        "trees":[{"nameStr":"TreeHeight"},{"nameStr":"Palm"},{"nameStr":"TreeShort"}],"extra":true})");
    LogCapture logs;
    G::dc().Load();
    const GameData& gd = G::dc().gd;
    EXPECT_EQ(gd.levelDict.size(), 4u) << "every level counts: the second id 2 is mended";
    // The file says 4, but the retry sequence reaches 7, so the maximum is raised to cover it.
    EXPECT_EQ(gd.maxRetryAdSeqId, 7);
    // Palm is dropped and the list closes up, so TreeShort moves from index 2 to index 1.
    ASSERT_EQ(gd.trees.size(), 2u);
    EXPECT_EQ(gd.trees[1].nameStr, "TreeShort");
    EXPECT_TRUE(logs.Contains("tree kind 'Palm' is not a tree type"));
    // The third entry cannot take its own position 3 as an id, because the last entry already uses
    // it; the next free number is 4.
    EXPECT_TRUE(logs.Contains("levels[2].id: 2 is the id of levels[1] too; 4 is used"));
    EXPECT_EQ(logs.Count("is given more than once"), 0);
    // Level n is the n-th entry, the last one included; beyond the list comes the empty entry.
    struct Case {
        int level, id, showAd;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 1}, {3, 4, 0}, {4, 3, 0}, {5, 0, 0}, {9, 0, 0}};
    // Lookup goes by position and not by id: level 3 finds id 4, and level 4 finds id 3. Levels 0,
    // 5 and 9 lie outside the list and give an entry of zeros.
    for (const Case& c : cases) {
        EXPECT_EQ(gd.GetLevelData(c.level).id, c.id) << c.level;
        EXPECT_EQ(gd.GetLevelData(c.level).showAd, c.showAd) << c.level;
    }

    // No tree kinds (none listed, or none that names a tree type) would make a level that never
    // ends: an error naming the file, and the built-in kinds.
    for (const char* trees : {"", R"(,"trees":[{"nameStr":"Palm"}])"}) {
        WriteGameData(std::string(R"({"levels":[{"id":1}],"adsConfig":{"retryAdSeq":[]})") + trees + "}");
        LogCapture noTrees;
        G::dc().Load();
        // An empty sequence and no maximum in the file leave 0, also after the earlier load that
        // gave 7.
        EXPECT_EQ(G::dc().gd.maxRetryAdSeqId, 0);
        EXPECT_EQ(G::dc().gd.trees.size(), 3u) << trees;
        EXPECT_TRUE(noTrees.Contains("game data " + (dir / "res" / "game_data.json").string() + " has no tree kinds"));
        EXPECT_EQ(G::dc().gd.levelDict.size(), 1u) << "the file's levels stay";
    }
}

// The values measured in the game data: each one outside its range falls back with one line naming
// the file, the key and the value, once a run however often the play scene reads the data again.
TEST_F(DataCenterTest, GameDataOutsideItsRangesFallsBackWithOneLineEach) {
    // Ids 1 and 1000 are the ends of the allowed range. The file mixes them with a negative id, a
    // repeat and 1001, and sets good values beside bad ones to show that only the bad ones change.
    WriteGameData(R"({"levels": [{"id": 1}, {"id": -5}, {"id": 1}, {"id": 4}, {"id": 1000}, {"id": 1001}],
        "userConfig": {"minTouchRadius": -1e9, "maxTouchRadius": 200},
        "endless": {"firstLayout": -5, "minNeed": 2147483647},
        "trees": [{"nameStr": "TreeHeight", "count": -5}, {"nameStr": "TreeMid", "count": 1000000000}, {"nameStr": "TreeShort", "count": 3}]})");
    LogCapture logs;
    G::dc().Load();
    const std::string file = (dir / "res" / "game_data.json").string() + ": ";
    // A bad id is replaced by the entry's place in the list, so levels[1] gets 2. Other settings
    // get a fixed fallback and not the nearest limit: minNeed drops from 2147483647 to 40, not to
    // 10000.
    const char* said[] = {
        "levels[1].id: -5 is outside 1..1000; 2 is used",
        "levels[2].id: 1 is the id of levels[0] too; 3 is used",
        "levels[5].id: 1001 is outside 1..1000; 6 is used",
        "userConfig.minTouchRadius: -1000000000 is outside 0..2000; 5 is used",
        "endless.firstLayout: -5 is outside 1..1000; 4 is used",
        "endless.minNeed: 2147483647 is outside 1..10000; 40 is used",
        "trees[0].count: -5 is outside 0..200; 0 is used",
        "trees[1].count: 1000000000 is outside 0..200; 0 is used",
    };
    for (const char* line : said) EXPECT_EQ(logs.Count(file + line), 1) << line;
    // Together with the counts above this leaves room for these eight lines alone, so a warning
    // about a good value would fail here.
    EXPECT_EQ(logs.lines().size(), std::size(said)) << "nothing else is said";
    const GameData& gd = G::dc().gd;
    std::vector<int> ids;
    for (const LevelData& l : gd.levels) ids.push_back(l.id);
    // Mended entries keep their place, so 1000 still stands before 6.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 1000, 6}));
    EXPECT_EQ(gd.levelDict.size(), 6u);
    EXPECT_EQ(gd.userConfig.minTouchRadius, 5);
    EXPECT_EQ(gd.userConfig.maxTouchRadius, 200);
    EXPECT_EQ(gd.endless.firstLayout, 4);
    EXPECT_EQ(gd.endless.minNeed, 40);
    EXPECT_EQ(gd.trees.at(1).count, 0);
    EXPECT_EQ(gd.trees.at(2).count, 3);
    G::dc().Load();  // the next play scene
    // The second Load meets the same bad values and mends them again, but the number of log lines
    // must not grow.
    EXPECT_EQ(logs.lines().size(), std::size(said)) << "said once a run";
    EXPECT_EQ(G::dc().gd.levelDict.size(), 6u);
}

TEST_F(DataCenterTest, MalformedGameDataFallsBackAndSaysWhere) {
    // Valid JSON with text where a number belongs: the warning names the path of the value, and
    // the five built-in levels are used.
    WriteGameData(R"({"levels":[{"id":"one"}]})");
    LogCapture logs;
    G::dc().Load();
    EXPECT_TRUE(logs.Contains("levels[0].id"));
    EXPECT_EQ(G::dc().gd.levelDict.size(), 5u);
    // Cut off in the middle, so the text cannot be parsed at all and the message gives a line
    // number instead of a key.
    WriteGameData("{\"levels\": [");
    G::dc().Load();
    EXPECT_TRUE(logs.Contains("line 1"));
}

}  // namespace
